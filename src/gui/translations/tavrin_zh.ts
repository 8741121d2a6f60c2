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
</context>
</TS>
