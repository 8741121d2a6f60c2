<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>MainWindow</name>
    <message>
        <source>Tavrin</source>
        <translation>Tavrin</translation>
    </message>
</context>
<context>
    <name>CDiscoveryButtonsForm</name>
    <message>
        <source>Force IP</source>
        <translation>强制IP</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>连接</translation>
    </message>
    <message>
        <source>Single device config</source>
        <translation>单设备配置</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>断开</translation>
    </message>
</context>
<context>
    <name>CDiscoveryIconForm</name>
    <message>
        <source>Configuration status</source>
        <translation>配置状态</translation>
    </message>
    <message>
        <source>Communication status</source>
        <translation>通信状态</translation>
    </message>
    <message>
        <source>Do you want to change the configuration status?</source>
        <translation>是否修改配置状态？</translation>
    </message>
    <message>
        <source>Failed to change configuration status.</source>
        <translation>修改配置状态失败。</translation>
    </message>
</context>
<context>
    <name>CSetDevUserIDDlg</name>
    <message>
        <source>Set Device UserID</source>
        <translation>设置设备用户ID</translation>
    </message>
    <message>
        <source>Device UserID</source>
        <translation>设备用户ID</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>The length of DeviceUserID can not be longer than %1.</source>
        <translation>DeviceUserID的长度不能超过%1。</translation>
    </message>
</context>
<context>
    <name>CUnicastDlg</name>
    <message>
        <source>Add Remote Camera</source>
        <translation>添加远程相机</translation>
    </message>
    <message>
        <source>Device IP</source>
        <translation>设备IP</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>The length of IP can not be longer than %1.</source>
        <translation>IP的长度不能超过%1。</translation>
    </message>
    <message>
        <source>Invalid ip!</source>
        <translation>无效的IP！</translation>
    </message>
</context>
<context>
    <name>CCollectDeviceWidget</name>
    <message>
        <source>Create a new device favorite list</source>
        <translation>新建设备收藏列表</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>重命名</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
</context>
<context>
    <name>CCollectDeviceDialog</name>
    <message>
        <source>Add device to favorites list</source>
        <translation>添加设备到收藏列表</translation>
    </message>
    <message>
        <source>Add the selected device to the following list or to the new list</source>
        <translation>将所选设备添加到下列列表或新列表</translation>
    </message>
    <message>
        <source>Add   New   Collected   List</source>
        <translation>添 加 新 收 藏 列 表</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>The name of a favorites list can not be empty.</source>
        <translation>收藏列表名称不能为空。</translation>
    </message>
    <message>
        <source>The favorites list &quot;%1&quot; exists already.</source>
        <translation>收藏列表“%1”已存在。</translation>
    </message>
</context>
<context>
    <name>CDiscoveryDevicesForm</name>
    <message>
        <source>Interface Info</source>
        <translation>接口信息</translation>
    </message>
    <message>
        <source>Device Info</source>
        <translation>设备信息</translation>
    </message>
    <message>
        <source>GigE</source>
        <translation>GigE</translation>
    </message>
    <message>
        <source>USB</source>
        <translation>USB</translation>
    </message>
    <message>
        <source>CameraLink</source>
        <translation>CameraLink</translation>
    </message>
    <message>
        <source>PCIe</source>
        <translation>PCIe</translation>
    </message>
    <message>
        <source> Connection failed!</source>
        <translation> 连接失败！</translation>
    </message>
    <message>
        <source>Device Model</source>
        <translation>设备型号</translation>
    </message>
    <message>
        <source>Serial Number</source>
        <translation>序列号</translation>
    </message>
    <message>
        <source>MAC Address</source>
        <translation>MAC地址</translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation>IP地址</translation>
    </message>
    <message>
        <source>Device List</source>
        <translation>设备列表</translation>
    </message>
    <message>
        <source>Search Device</source>
        <translation>搜索设备</translation>
    </message>
    <message>
        <source>Add Remote Camera</source>
        <translation>添加远程相机</translation>
    </message>
    <message>
        <source>Sort</source>
        <translation>排序</translation>
    </message>
    <message>
        <source>refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>disconnect all devices</source>
        <translation>断开所有设备</translation>
    </message>
    <message>
        <source>connect all devices</source>
        <translation>连接所有设备</translation>
    </message>
    <message>
        <source>Collect</source>
        <translation>收藏</translation>
    </message>
    <message>
        <source>ExportCollect</source>
        <translation>导出收藏</translation>
    </message>
    <message>
        <source>ImportCollect</source>
        <translation>导入收藏</translation>
    </message>
    <message>
        <source>Copy Device Info</source>
        <translation>复制设备信息</translation>
    </message>
    <message>
        <source>Multi Select</source>
        <translation>多选</translation>
    </message>
    <message>
        <source>All Select</source>
        <translation>全选</translation>
    </message>
    <message>
        <source>Add remote device fail.</source>
        <translation>添加远程设备失败。</translation>
    </message>
    <message>
        <source>Collect Device List</source>
        <translation>收藏设备列表</translation>
    </message>
    <message>
        <source>Save as...</source>
        <translation>另存为...</translation>
    </message>
    <message>
        <source>Select a File</source>
        <translation>选择文件</translation>
    </message>
    <message>
        <source> Device does not exist!</source>
        <translation> 设备不存在！</translation>
    </message>
    <message>
        <source> IP address is invalid!</source>
        <translation> IP地址无效！</translation>
    </message>
    <message>
        <source>.</source>
        <translation>。</translation>
    </message>
    <message>
        <source>Add Device To Favorites List</source>
        <translation>添加设备到收藏列表</translation>
    </message>
    <message>
        <source>Configuration file operation failed:</source>
        <translation>配置文件操作失败：</translation>
    </message>
    <message>
        <source>Configuration handle successfully</source>
        <translation>配置处理成功</translation>
    </message>
    <message>
        <source>Connecting cameras...</source>
        <translation>正在连接相机...</translation>
    </message>
    <message>
        <source>Connection failed. Device does not exist!
</source>
        <translation>连接失败，设备不存在！
</translation>
    </message>
    <message>
        <source>Connection failed. U3V Driver is not installed or is not Working.
</source>
        <translation>连接失败，U3V驱动未安装或未工作。
</translation>
    </message>
    <message>
        <source>Connection failed. Device is incompatible with the current USB port!
Please plug in the device into suitable PC USB port!
</source>
        <translation>连接失败，设备与当前USB端口不兼容！
请将设备插入合适的电脑USB端口！
</translation>
    </message>
    <message>
        <source>Current physical link is not USB3.0. Connection maybe fail!
Are you sure you want to continue?</source>
        <translation>当前物理链路不是USB3.0，连接可能失败！
确定继续吗？</translation>
    </message>
    <message>
        <source>Create New Collect List</source>
        <translation>新建收藏列表</translation>
    </message>
    <message>
        <source>Disconnecting cameras...</source>
        <translation>正在断开相机...</translation>
    </message>
    <message>
        <source>Download xml file failed.</source>
        <translation>下载xml文件失败。</translation>
    </message>
    <message>
        <source>Driver not installed, do you want to connect camera?</source>
        <translation>驱动未安装，是否连接相机？</translation>
    </message>
    <message>
        <source>Export Config</source>
        <translation>导出配置</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>导出</translation>
    </message>
    <message>
        <source>Exporting configuration file, please wait</source>
        <translation>正在导出配置文件，请稍候</translation>
    </message>
    <message>
        <source>Failed properties: </source>
        <translation>失败的属性：</translation>
    </message>
    <message>
        <source>Import Config</source>
        <translation>导入配置</translation>
    </message>
    <message>
        <source>Import device properties failed.</source>
        <translation>导入设备属性失败。</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>导入</translation>
    </message>
    <message>
        <source>Importing configuration file, please wait</source>
        <translation>正在导入配置文件，请稍候</translation>
    </message>
    <message>
        <source>Open stream error.</source>
        <translation>打开流失败。</translation>
    </message>
    <message>
        <source>Remove Device From Favorites List</source>
        <translation>从收藏列表移除设备</translation>
    </message>
    <message>
        <source>Save user set failed:</source>
        <translation>保存用户集失败：</translation>
    </message>
    <message>
        <source>Set DeviceUserID</source>
        <translation>设置设备用户ID</translation>
    </message>
    <message>
        <source>The following device configuration file operation failed: </source>
        <translation>以下设备配置文件操作失败：</translation>
    </message>
    <message>
        <source>The following device save user set failed: </source>
        <translation>以下设备保存用户集失败：</translation>
    </message>
    <message>
        <source>The installed driver version does not match. Do you want to connect the camera?</source>
        <translation>已安装的驱动版本不匹配，是否连接相机？</translation>
    </message>
    <message>
        <source>The maximum number of connections has been reached.</source>
        <translation>已达到最大连接数。</translation>
    </message>
    <message>
        <source>network card has modified! Please close and reopen Tavrin.</source>
        <translation>网卡已改变！请关闭并重新打开Tavrin。</translation>
    </message>
</context>
<context>
    <name>CSetIPDlg</name>
    <message>
        <source>Set IP Address</source>
        <translation>设置IP地址</translation>
    </message>
    <message>
        <source>Interface Info</source>
        <translation>网卡信息</translation>
    </message>
    <message>
        <source>Device Info</source>
        <translation>设备信息</translation>
    </message>
    <message>
        <source>MAC Address</source>
        <translation>MAC地址</translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation>IP地址</translation>
    </message>
    <message>
        <source>Subnet Mask</source>
        <translation>子网掩码</translation>
    </message>
    <message>
        <source>Default Gateway</source>
        <translation>默认网关</translation>
    </message>
    <message>
        <source>User ID</source>
        <translation>用户ID</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Device not found.</source>
        <translation>未找到设备。</translation>
    </message>
    <message>
        <source>Not a valid number. Please enter a number between 0 and 255!</source>
        <translation>无效的数字，请输入0到255之间的数字！</translation>
    </message>
    <message>
        <source>IP or Subnet Mask is empty.</source>
        <translation>IP或子网掩码为空。</translation>
    </message>
    <message>
        <source>IP or Subnet Mask or Gateway is out of range of 0-255.</source>
        <translation>IP、子网掩码或网关超出0-255范围。</translation>
    </message>
    <message>
        <source>IP or Gateway in the 224.*.*.* to 255.*.*.* range or 0.*.*.* cannot be assigned to a device.</source>
        <translation>不能为设备分配224.*.*.*到255.*.*.*或0.*.*.*范围的IP或网关。</translation>
    </message>
    <message>
        <source>IP addresses 127.*.*.* cannot be assigned to a device.</source>
        <translation>不能为设备分配127.*.*.*地址。</translation>
    </message>
    <message>
        <source>IP host number can not be all 0.</source>
        <translation>IP主机号不能全为0。</translation>
    </message>
    <message>
        <source>IP host number can not be all 1.</source>
        <translation>IP主机号不能全为1。</translation>
    </message>
    <message>
        <source>Gateway host number can not be all 0.</source>
        <translation>网关主机号不能全为0。</translation>
    </message>
    <message>
        <source>Gateway host number can not be all 1.</source>
        <translation>网关主机号不能全为1。</translation>
    </message>
    <message>
        <source>Device IP address should differ from Interface IP address.</source>
        <translation>设备IP地址应与网卡IP地址不同。</translation>
    </message>
    <message>
        <source>The network segment of the device is different from NIC's. Are you sure you want to continue?</source>
        <translation>设备网段与网卡不同，确定继续吗？</translation>
    </message>
    <message>
        <source>IP and Default Gateway can not be same.</source>
        <translation>IP与默认网关不能相同。</translation>
    </message>
    <message>
        <source>User ID Length Over 16 Limit</source>
        <translation>用户ID长度超过16</translation>
    </message>
    <message>
        <source>IP address can not be same to other devices.</source>
        <translation>IP地址不能与其他设备相同。</translation>
    </message>
    <message>
        <source>SetIP</source>
        <translation>设置IP</translation>
    </message>
    <message>
        <source>Setting persistent IP, please wait...</source>
        <translation>正在设置永久IP，请稍候...</translation>
    </message>
    <message>
        <source>Set persistent IP failed.</source>
        <translation>设置永久IP失败。</translation>
    </message>
    <message>
        <source>Set UserID failed.</source>
        <translation>设置用户ID失败。</translation>
    </message>
</context>
<context>
    <name>ChooseDeviceDialog</name>
    <message>
        <source>Choose Device</source>
        <translation>选择设备</translation>
    </message>
    <message>
        <source>Please select the device to be configured:</source>
        <translation>请选择要配置的设备：</translation>
    </message>
    <message>
        <source>DeviceName</source>
        <translation>设备名称</translation>
    </message>
    <message>
        <source>DeviceType</source>
        <translation>设备类型</translation>
    </message>
    <message>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>Enter configuration</source>
        <translation>进入配置</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
</TS>
