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
        <name>CLabelControl</name>
        <message>
            <source>True</source>
            <translation>真</translation>
        </message>
        <message>
            <source>False</source>
            <translation>假</translation>
        </message>
    </context>
    <context>
        <name>CControl</name>
        <message>
            <source>Config</source>
            <translation>配置</translation>
        </message>
    </context>
    <context>
        <name>CLineEditControl</name>
        <message>
            <source>please enter valid IP Address</source>
            <translation>请输入有效的IP地址</translation>
        </message>
        <message>
            <source>Failed to set property value, please check!</source>
            <translation>设置属性值失败，请检查！</translation>
        </message>
    </context>
    <context>
        <name>CCodeAngleFilterDlg</name>
        <message>
            <source>CCodeAngleFilterDlg</source>
            <translation>码角度过滤</translation>
        </message>
        <message>
            <source>Code Angle Filter Selector</source>
            <translation>码角度过滤选择</translation>
        </message>
        <message>
            <source>CodeAngleDirect</source>
            <translation>正向角度</translation>
        </message>
        <message>
            <source>CodeAngleInverse</source>
            <translation>反向角度</translation>
        </message>
    </context>
    <context>
        <name>RegionRoi</name>
        <message>
            <source>Setting</source>
            <translation>设置</translation>
        </message>
        <message>
            <source>Area Name Select</source>
            <translation>区域名称选择</translation>
        </message>
        <message>
            <source>CodeRegionEnable</source>
            <translation>区域使能</translation>
        </message>
        <message>
            <source>CodeRegionUserName</source>
            <translation>区域名称</translation>
        </message>
        <message>
            <source>Rename</source>
            <translation>重命名</translation>
        </message>
        <message>
            <source>CodeRegionLeftTopX</source>
            <translation>左上角X</translation>
        </message>
        <message>
            <source>CodeRegionLeftTopY</source>
            <translation>左上角Y</translation>
        </message>
        <message>
            <source>CodeRegionRightBottomX</source>
            <translation>右下角X</translation>
        </message>
        <message>
            <source>CodeRegionRightBottomY</source>
            <translation>右下角Y</translation>
        </message>
        <message>
            <source>Grid ROI</source>
            <translation>网格区域</translation>
        </message>
        <message>
            <source> Execute</source>
            <translation> 执行</translation>
        </message>
        <message>
            <source>Advanced</source>
            <translation>高级</translation>
        </message>
        <message>
            <source>CodeRegionMatchCriterion</source>
            <translation>匹配准则</translation>
        </message>
        <message>
            <source>CodeRegionUserNameOutput</source>
            <translation>输出区域名称</translation>
        </message>
        <message>
            <source>CodeRegionExpectedCodeNum</source>
            <translation>期望码个数</translation>
        </message>
        <message>
            <source>CodeRegionNoReadString</source>
            <translation>未读到输出</translation>
        </message>
        <message>
            <source>CodeRegionPartialReadString</source>
            <translation>部分读到输出</translation>
        </message>
        <message>
            <source>CodeRegionOverReadString</source>
            <translation>多读输出</translation>
        </message>
        <message>
            <source>CodeRegionGoodReadString</source>
            <translation>读码成功输出</translation>
        </message>
        <message>
            <source>Set Region Name</source>
            <translation>设置区域名称</translation>
        </message>
        <message>
            <source>Fail to add region, over Limit!</source>
            <translation>添加区域失败，超出上限！</translation>
        </message>
        <message>
            <source>Failed to set property value, please check!</source>
            <translation>设置参数失败，请检查！</translation>
        </message>
    </context>
    <context>
        <name>SetRegionName</name>
        <message>
            <source>Name:</source>
            <translation>名称：</translation>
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
            <source>The length cannot be zero.</source>
            <translation>长度不能为零。</translation>
        </message>
        <message>
            <source>Length Over 16, Set User Name fail</source>
            <translation>长度超过16，设置区域名称失败</translation>
        </message>
    </context>
    <context>
        <name>CGridConfgDlg</name>
        <message>
            <source>Grid ROI</source>
            <translation>网格区域</translation>
        </message>
        <message>
            <source>Rows Number</source>
            <translation>行数</translation>
        </message>
        <message>
            <source>Columns Number</source>
            <translation>列数</translation>
        </message>
        <message>
            <source>Ok</source>
            <translation>确定</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>取消</translation>
        </message>
        <message>
            <source>Maximum Rows:</source>
            <translation>最大行数：</translation>
        </message>
        <message>
            <source>Maximum Columns:</source>
            <translation>最大列数：</translation>
        </message>
    </context>
    <context>
        <name>CGridSaveDlg</name>
        <message>
            <source>Max</source>
            <translation>最大化</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>取消</translation>
        </message>
        <message>
            <source>Save</source>
            <translation>保存</translation>
        </message>
    </context>
    <context>
        <name>ROIDialog</name>
        <message>
            <source>Maximize Region</source>
            <translation>最大化区域</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>确定</translation>
        </message>
        <message>
            <source>Barcode ROI</source>
            <translation>条码ROI</translation>
        </message>
        <message>
            <source>Matrixcode ROI</source>
            <translation>二维码ROI</translation>
        </message>
        <message>
            <source>Exposure ROI</source>
            <translation>曝光ROI</translation>
        </message>
        <message>
            <source>Focus ROI</source>
            <translation>对焦ROI</translation>
        </message>
        <message>
            <source>Vision ROI</source>
            <translation>视觉ROI</translation>
        </message>
    </context>
    <context>
        <name>MutilCodeAutoTuneRoidialog</name>
        <message>
            <source> Image Adjust</source>
            <translation> 图像调整</translation>
        </message>
        <message>
            <source>Restore</source>
            <translation>恢复</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>确定</translation>
        </message>
        <message>
            <source>Fail to add region, over Limit!</source>
            <translation>添加区域失败，超出上限！</translation>
        </message>
    </context>
    <context>
        <name>CHelpDlg</name>
        <message>
            <source>About Demo</source>
            <translation>关于</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>确定</translation>
        </message>
        <message>
            <source>Version</source>
            <translation>版本</translation>
        </message>
        <message>
            <source>About</source>
            <translation>关于</translation>
        </message>
        <message>
            <source>Copyright (C) Tavrin developers. All rights reserved.</source>
            <translation>版权所有 (C) Tavrin 开发者。保留所有权利。</translation>
        </message>
    </context>
    <context>
        <name>CSettingDlg</name>
        <message>
            <source>CSettingDlg</source>
            <translation>CSettingDlg</translation>
        </message>
        <message>
            <source>Saving Policy</source>
            <translation>保存策略</translation>
        </message>
        <message>
            <source>All</source>
            <translation>全部</translation>
        </message>
        <message>
            <source>Pass</source>
            <translation>成功</translation>
        </message>
        <message>
            <source>Fail</source>
            <translation>失败</translation>
        </message>
        <message>
            <source>Partial</source>
            <translation>部分成功</translation>
        </message>
        <message>
            <source>Time-consuming</source>
            <translation>耗时</translation>
        </message>
        <message>
            <source>Code Quality Grade</source>
            <translation>码质量等级</translation>
        </message>
        <message>
            <source>Location</source>
            <translation>保存位置</translation>
        </message>
        <message>
            <source>Specify location by path select dialog when snapshot.</source>
            <translation>抓图时通过路径选择对话框指定位置。</translation>
        </message>
        <message>
            <source>Naming Format</source>
            <translation>命名格式</translation>
        </message>
        <message>
            <source>Prefix</source>
            <translation>前缀</translation>
        </message>
        <message>
            <source>NO Drop Image</source>
            <translation>不丢图</translation>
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
            <source>Prefix_TimeStamp_No.</source>
            <translation>前缀_时间戳_序号</translation>
        </message>
        <message>
            <source>Prefix_No.</source>
            <translation>前缀_序号</translation>
        </message>
        <message>
            <source>ImageSave</source>
            <translation>图像保存</translation>
        </message>
        <message>
            <source>Save Config failed.</source>
            <translation>保存配置失败。</translation>
        </message>
        <message>
            <source>The time on the left cannot be longer than the time on the right.</source>
            <translation>左侧时间不能大于右侧时间。</translation>
        </message>
        <message>
            <source>Save as</source>
            <translation>另存为</translation>
        </message>
    </context>
    <context>
        <name>ExportParamToPicDialog</name>
        <message>
            <source>Export Config To Picture</source>
            <translation>导出配置到图片</translation>
        </message>
        <message>
            <source>Export Code Type</source>
            <translation>导出码制</translation>
        </message>
        <message>
            <source>DM code</source>
            <translation>DM码</translation>
        </message>
        <message>
            <source>QR code</source>
            <translation>QR码</translation>
        </message>
        <message>
            <source>Bar code</source>
            <translation>条码</translation>
        </message>
        <message>
            <source>Save Path</source>
            <translation>保存路径</translation>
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
            <source>Save Config failed.</source>
            <translation>保存配置失败。</translation>
        </message>
        <message>
            <source>Path selection</source>
            <translation>路径选择</translation>
        </message>
        <message>
            <source>This operation cannot be performed because the device is disconnected.</source>
            <translation>设备已断开，无法执行此操作。</translation>
        </message>
        <message>
            <source>The current camera is the default configuration, cannot export the configuration picture, please switch the camera configuration!</source>
            <translation>当前相机为默认配置，无法导出配置图片，请切换相机配置！</translation>
        </message>
        <message>
            <source>The path to save the image cannot be empty.</source>
            <translation>图片保存路径不能为空。</translation>
        </message>
        <message>
            <source>The path to save the image does not exist.</source>
            <translation>图片保存路径不存在。</translation>
        </message>
        <message>
            <source>Export Config Picture</source>
            <translation>导出配置图片</translation>
        </message>
        <message>
            <source>Exporting, please wait...</source>
            <translation>正在导出，请稍候...</translation>
        </message>
    </context>
    <context>
        <name>CLoginDlg</name>
        <message>
            <source>Control Password Lock</source>
            <translation>控制密码锁</translation>
        </message>
        <message>
            <source>The current window has been locked. </source>
            <translation>当前窗口已锁定。</translation>
        </message>
        <message>
            <source>Enter the correct control password to unlock it</source>
            <translation>请输入正确的控制密码解锁</translation>
        </message>
        <message>
            <source>Control Password</source>
            <translation>控制密码</translation>
        </message>
        <message>
            <source>Unlock</source>
            <translation>解锁</translation>
        </message>
        <message>
            <source>Password is not right</source>
            <translation>密码不正确</translation>
        </message>
    </context>
    <context>
        <name>CConfigLockDlg</name>
        <message>
            <source>Config Lock</source>
            <translation>配置锁</translation>
        </message>
        <message>
            <source>Please enter the correct password to shut down the device and configure the lock.</source>
            <translation>请输入正确的密码以关闭设备配置锁。</translation>
        </message>
        <message>
            <source>PassWord</source>
            <translation>密码</translation>
        </message>
        <message>
            <source>The current device configuration has been locked out. Enter the correct password to unlock it.</source>
            <translation>当前设备配置已锁定，请输入正确的密码解锁。</translation>
        </message>
        <message>
            <source>Old password</source>
            <translation>旧密码</translation>
        </message>
        <message>
            <source>New password</source>
            <translation>新密码</translation>
        </message>
        <message>
            <source>Confirm new password</source>
            <translation>确认新密码</translation>
        </message>
        <message>
            <source>  (1) Password length not less than 8 digits
  (2) Do not use the last two historical passwords
  (3) It must include three of the following four types:
      English uppercase letters (from A to Z)
      English lowercase letters (from a to z)
      10 basic numbers (from 0 to 9)
      Special symbols (#, $, %, &amp;, *, _, @, &amp;)</source>
            <translation>  (1) 密码长度不少于8位
  (2) 不能使用最近两次的历史密码
  (3) 必须包含以下四类中的三类：
      英文大写字母（A 到 Z）
      英文小写字母（a 到 z）
      10个基本数字（0 到 9）
      特殊符号（#, $, %, &amp;, *, _, @, &amp;）</translation>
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
            <source>Close Config Lock</source>
            <translation>关闭配置锁</translation>
        </message>
        <message>
            <source>Config Lock Password</source>
            <translation>配置锁密码</translation>
        </message>
        <message>
            <source>Set Password</source>
            <translation>设置密码</translation>
        </message>
        <message>
            <source>Modify Lock Password</source>
            <translation>修改锁密码</translation>
        </message>
        <message>
            <source>Please enter password.</source>
            <translation>请输入密码。</translation>
        </message>
        <message>
            <source>The password is incorrect.</source>
            <translation>密码不正确。</translation>
        </message>
        <message>
            <source>Please enter new password.</source>
            <translation>请输入新密码。</translation>
        </message>
        <message>
            <source>The new passwords entered twice do not match..</source>
            <translation>两次输入的新密码不一致。</translation>
        </message>
        <message>
            <source>The new password length not less than 8 digits.</source>
            <translation>新密码长度不少于8位。</translation>
        </message>
        <message>
            <source>The password does not meet the third rule.Please re-enter it.</source>
            <translation>密码不符合第三条规则，请重新输入。</translation>
        </message>
        <message>
            <source>Please enter your old password.</source>
            <translation>请输入旧密码。</translation>
        </message>
        <message>
            <source>Please enter your new password.</source>
            <translation>请输入新密码。</translation>
        </message>
        <message>
            <source>The old password is incorrect.</source>
            <translation>旧密码不正确。</translation>
        </message>
        <message>
            <source>The new password can't be the same as the last two passwords.</source>
            <translation>新密码不能与最近两次密码相同。</translation>
        </message>
        <message>
            <source>The new password does not meet the third rule.Please re-enter it.</source>
            <translation>新密码不符合第三条规则，请重新输入。</translation>
        </message>
    </context>
    <context>
        <name>NTPDialog</name>
        <message>
            <source>Dialog</source>
            <translation>对话框</translation>
        </message>
        <message>
            <source>NTP</source>
            <translation>NTP</translation>
        </message>
        <message>
            <source>Time Mode</source>
            <translation>时间模式</translation>
        </message>
        <message>
            <source>Manual</source>
            <translation>手动</translation>
        </message>
        <message>
            <source>Camera Time</source>
            <translation>相机时间</translation>
        </message>
        <message>
            <source>Get Camera Time</source>
            <translation>获取相机时间</translation>
        </message>
        <message>
            <source>System Time</source>
            <translation>系统时间</translation>
        </message>
        <message>
            <source>NTP Enabled</source>
            <translation>NTP 使能</translation>
        </message>
        <message>
            <source>NTP Server IP</source>
            <translation>NTP 服务器 IP</translation>
        </message>
        <message>
            <source>NTP Time Interval (s)</source>
            <translation>NTP 同步间隔 (s)</translation>
        </message>
        <message>
            <source>Time Zone</source>
            <translation>时区</translation>
        </message>
        <message>
            <source>Restart</source>
            <translation>重启</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>取消</translation>
        </message>
        <message>
            <source>Please connect camera!</source>
            <translation>请连接相机！</translation>
        </message>
        <message>
            <source>set camera parameter failed!</source>
            <translation>设置相机参数失败！</translation>
        </message>
        <message>
            <source>Set NTP parameter failed!</source>
            <translation>设置 NTP 参数失败！</translation>
        </message>
        <message>
            <source>The NTP server IP address is invalid.</source>
            <translation>NTP 服务器 IP 地址无效。</translation>
        </message>
        <message>
            <source>NTP Server</source>
            <translation>NTP 服务器</translation>
        </message>
        <message>
            <source>Starting the NTP server, please wait...</source>
            <translation>正在启动 NTP 服务器，请稍候...</translation>
        </message>
        <message>
            <source>Stopping the NTP server, please wait...</source>
            <translation>正在停止 NTP 服务器，请稍候...</translation>
        </message>
        <message>
            <source>start NTP server succeed!</source>
            <translation>启动 NTP 服务器成功！</translation>
        </message>
        <message>
            <source>start NTP server failed!</source>
            <translation>启动 NTP 服务器失败！</translation>
        </message>
        <message>
            <source>Close  NTP server succeed!</source>
            <translation>关闭 NTP 服务器成功！</translation>
        </message>
        <message>
            <source>Close NTP server failed!</source>
            <translation>关闭 NTP 服务器失败！</translation>
        </message>
        <message>
            <source>Set NTP NTPSynTriggerOnce parameter succeed!</source>
            <translation>NTP 单次同步设置成功！</translation>
        </message>
        <message>
            <source>Set NTP NTPSynTriggerOnce parameter failed!</source>
            <translation>NTP 单次同步设置失败！</translation>
        </message>
    </context>
    <context>
        <name>CGroupConfig</name>
        <message>
            <source>Click to collapse</source>
            <translation>点击收起</translation>
        </message>
        <message>
            <source>Click to expand</source>
            <translation>点击展开</translation>
        </message>
    </context>
    <context>
        <name>CGroupConfigWithGridLayout</name>
        <message>
            <source>CGroupConfig</source>
            <translation>参数组</translation>
        </message>
        <message>
            <source>Click to collapse</source>
            <translation>点击收起</translation>
        </message>
        <message>
            <source>Click to expand</source>
            <translation>点击展开</translation>
        </message>
        <message>
            <source>BarCodeResuleFilterRules</source>
            <translation>一维码结果过滤规则</translation>
        </message>
        <message>
            <source>MatrixCodeResuleFilterRules</source>
            <translation>二维码结果过滤规则</translation>
        </message>
    </context>
    <context>
        <name>CommunicationStatusDialog</name>
        <message>
            <source>Communication Status Display</source>
            <translation>通信状态显示</translation>
        </message>
        <message>
            <source>TCP Communication connection equipments</source>
            <translation>TCP通信连接设备</translation>
        </message>
        <message>
            <source>Serial Communication connection equipments</source>
            <translation>串口通信连接设备</translation>
        </message>
        <message>
            <source>PLC Communication connection equipments</source>
            <translation>PLC通信连接设备</translation>
        </message>
        <message>
            <source>FTP Communication connection equipments</source>
            <translation>FTP通信连接设备</translation>
        </message>
        <message>
            <source>NetBuilding Communication connection equipments</source>
            <translation>组网通信连接设备</translation>
        </message>
    </context>
    <context>
        <name>CBoolControl</name>
        <message>
            <source>False</source>
            <translation>假</translation>
        </message>
        <message>
            <source>True</source>
            <translation>真</translation>
        </message>
    </context>
    <context>
        <name>CConfigBase</name>
        <message>
            <source>Click to collapse</source>
            <translation>点击折叠</translation>
        </message>
        <message>
            <source>Click to expand</source>
            <translation>点击展开</translation>
        </message>
    </context>
    <context>
        <name>CConfigGroup</name>
        <message>
            <source>Configure Enable</source>
            <translation>配置使能</translation>
        </message>
        <message>
            <source>Switch Enable</source>
            <translation>切换使能</translation>
        </message>
    </context>
    <context>
        <name>CConfigShowForm</name>
        <message>
            <source>CConfigShowForm</source>
            <translation>配置总览</translation>
        </message>
        <message>
            <source>Previous</source>
            <translation>上一页</translation>
        </message>
        <message>
            <source>Next</source>
            <translation>下一页</translation>
        </message>
    </context>
    <context>
        <name>CConfigManagerForm</name>
        <message>
            <source>CConfigManagerForm</source>
            <translation>多配置</translation>
        </message>
        <message>
            <source>Saved Running Configuration</source>
            <translation>已保存的运行配置</translation>
        </message>
        <message>
            <source>Current Setting Configuration</source>
            <translation>当前设置配置</translation>
        </message>
        <message>
            <source>Saving Configuration Parameters</source>
            <translation>保存配置参数</translation>
        </message>
        <message>
            <source>Multi Configuration Management</source>
            <translation>多配置管理</translation>
        </message>
        <message>
            <source>Multiple Configuration Switching Settings</source>
            <translation>多配置切换设置</translation>
        </message>
    </context>
    <context>
        <name>CConfigSetting</name>
        <message>
            <source>CConfigSetting</source>
            <translation>多配置</translation>
        </message>
    </context>
    <context>
        <name>CPropertyFeaturesForm</name>
        <message>
            <source>Device Control</source>
            <translation>设备控制</translation>
        </message>
        <message>
            <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Expand&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
            <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;展开&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
        </message>
        <message>
            <source>Reset settings</source>
            <translation>恢复默认设置</translation>
        </message>
        <message>
            <source>Visibility</source>
            <translation>可见性</translation>
        </message>
        <message>
            <source>Beginner</source>
            <translation>初级</translation>
        </message>
        <message>
            <source>Expert</source>
            <translation>专家</translation>
        </message>
        <message>
            <source>Guru</source>
            <translation>大师</translation>
        </message>
        <message>
            <source>False</source>
            <translation>否</translation>
        </message>
        <message>
            <source>True</source>
            <translation>是</translation>
        </message>
        <message>
            <source>please enter valid IP Address</source>
            <translation>请输入有效的IP地址</translation>
        </message>
        <message>
            <source>please enter a valid hexadecimal number</source>
            <translation>请输入有效的十六进制数</translation>
        </message>
        <message>
            <source>please enter a valid MAC address</source>
            <translation>请输入有效的MAC地址</translation>
        </message>
        <message>
            <source>Are you sure to reset?</source>
            <translation>确定要恢复默认设置吗？</translation>
        </message>
        <message>
            <source>Reset</source>
            <translation>恢复默认</translation>
        </message>
        <message>
            <source>Reseting...</source>
            <translation>正在恢复...</translation>
        </message>
        <message>
            <source>Reset success!</source>
            <translation>恢复成功！</translation>
        </message>
        <message>
            <source>Reset failed!</source>
            <translation>恢复失败！</translation>
        </message>
    </context>
    <context>
        <name>CPropertyForm</name>
        <message>
            <source>CPropertyForm</source>
            <translation>属性</translation>
        </message>
    </context>
    <context>
        <name>ImageSaveInfoDlg</name>
        <message>
            <source>View</source>
            <translation>查看</translation>
        </message>
        <message>
            <source>Snapshot finished !</source>
            <translation>抓图完成！</translation>
        </message>
        <message>
            <source>Image saving start !</source>
            <translation>开始保存图像！</translation>
        </message>
        <message>
            <source>Image saving finished !</source>
            <translation>图像保存结束！</translation>
        </message>
    </context>
    <context>
        <name>ErrHintDlg</name>
        <message>
            <source>ErrHintDlg</source>
            <translation>错误提示</translation>
        </message>
    </context>
    <context>
        <name>CVideoBackgroundForm</name>
        <message>
            <source>Form</source>
            <translation>背景</translation>
        </message>
        <message>
            <source>GigE driver is not installed.</source>
            <translation>GigE 驱动未安装。</translation>
        </message>
        <message>
            <source>ERROR_STREAM_CHANNEL_ERROR</source>
            <translation>取流通道错误</translation>
        </message>
        <message>
            <source>NOT SUPPORTED IMAGE FORMAT</source>
            <translation>不支持的图像格式</translation>
        </message>
        <message>
            <source>Get AcquisitionMode Param failed.</source>
            <translation>获取采集模式参数失败。</translation>
        </message>
    </context>
    <context>
        <name>CVideoTitleForm</name>
        <message>
            <source>CVideoTitleForm</source>
            <translation>视频标题栏</translation>
        </message>
        <message>
            <source>Recv: </source>
            <translation>接收: </translation>
        </message>
        <message>
            <source>Disp: </source>
            <translation>显示: </translation>
        </message>
    </context>
    <context>
        <name>CVideoStatusForm</name>
        <message>
            <source>Gray</source>
            <translation>灰度</translation>
        </message>
        <message>
            <source>Zoom</source>
            <translation>缩放</translation>
        </message>
        <message>
            <source>Display Info</source>
            <translation>显示信息</translation>
        </message>
        <message>
            <source>Cursor Position</source>
            <translation>光标位置</translation>
        </message>
        <message>
            <source>Gray Value</source>
            <translation>灰度值</translation>
        </message>
        <message>
            <source>RGB Value</source>
            <translation>RGB 值</translation>
        </message>
        <message>
            <source>Resolution</source>
            <translation>分辨率</translation>
        </message>
        <message>
            <source>Zoom Level</source>
            <translation>缩放比例</translation>
        </message>
    </context>
    <context>
        <name>DisplayChunkDataDig</name>
        <message>
            <source>DisplayChunkDataDig</source>
            <translation>条码信息</translation>
        </message>
    </context>
    <context>
        <name>CVideoControlForm</name>
        <message>
            <source>CVideoControlForm</source>
            <translation>视频控制栏</translation>
        </message>
        <message>
            <source>Start Acquisition</source>
            <translation>开始采集</translation>
        </message>
        <message>
            <source>Stop Acquisition</source>
            <translation>停止采集</translation>
        </message>
        <message>
            <source>Acquisition Mode</source>
            <translation>采集模式</translation>
        </message>
        <message>
            <source>AcquisitionMode        </source>
            <translation>采集模式        </translation>
        </message>
        <message>
            <source>Snapshot</source>
            <translation>抓图</translation>
        </message>
        <message>
            <source>Record</source>
            <translation>录像</translation>
        </message>
        <message>
            <source>Zoom</source>
            <translation>缩放</translation>
        </message>
        <message>
            <source>Zoom In</source>
            <translation>放大</translation>
        </message>
        <message>
            <source>Zoom Out</source>
            <translation>缩小</translation>
        </message>
        <message>
            <source>Fit Screen</source>
            <translation>适应窗口</translation>
        </message>
        <message>
            <source>Original Size</source>
            <translation>原始大小</translation>
        </message>
        <message>
            <source>Center</source>
            <translation>居中</translation>
        </message>
        <message>
            <source>HorizontalFlip</source>
            <translation>水平镜像</translation>
        </message>
        <message>
            <source>VerticalFlip</source>
            <translation>垂直镜像</translation>
        </message>
        <message>
            <source>ReverseX</source>
            <translation>水平翻转</translation>
        </message>
        <message>
            <source>ReverseY</source>
            <translation>垂直翻转</translation>
        </message>
        <message>
            <source>Lock Rect</source>
            <translation>锁定区域</translation>
        </message>
        <message>
            <source>Unlock Rect</source>
            <translation>解锁区域</translation>
        </message>
        <message>
            <source>Rotate L90</source>
            <translation>左旋90度</translation>
        </message>
        <message>
            <source>Rotate R90</source>
            <translation>右旋90度</translation>
        </message>
        <message>
            <source>More</source>
            <translation>更多</translation>
        </message>
    </context>
    <context>
        <name>CVideoMoreFuncForm</name>
        <message>
            <source>CVideoMoreFuncForm</source>
            <translation>更多功能</translation>
        </message>
    </context>
    <context>
        <name>CVideoDisplayForm</name>
        <message>
            <source>CVideoDisplayForm</source>
            <translation>视频显示</translation>
        </message>
    </context>
    <context>
        <name>CVideoForm</name>
        <message>
            <source>Form</source>
            <translation>视频窗格</translation>
        </message>
        <message>
            <source>Code: %1
PPM: %3
Coordinates: %2</source>
            <translation>条码: %1
PPM: %3
坐标: %2</translation>
        </message>
        <message>
            <source>%1 Images   </source>
            <translation>%1 张   </translation>
        </message>
        <message>
            <source>%1 FPS   </source>
            <translation>%1 帧/秒   </translation>
        </message>
        <message>
            <source>%1 Mbps   </source>
            <translation>%1 Mbps   </translation>
        </message>
        <message>
            <source>%1 FPS</source>
            <translation>%1 帧/秒</translation>
        </message>
        <message>
            <source>Please install the device driver.</source>
            <translation>请安装设备驱动。</translation>
        </message>
        <message>
            <source>The installed driver version does not match. Please reinstall.</source>
            <translation>已安装的驱动版本不匹配，请重新安装。</translation>
        </message>
        <message>
            <source>Open stream error.</source>
            <translation>打开取流失败。</translation>
        </message>
        <message>
            <source>Save as </source>
            <translation>另存为 </translation>
        </message>
        <message>
            <source>Snapshot failed !</source>
            <translation>抓图失败！</translation>
        </message>
    </context>
    <context>
        <name>CMultiVideoForm</name>
        <message>
            <source>Form</source>
            <translation>视频区域</translation>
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
            <source>The favorites list "%1" exists already.</source>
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
    <context>
        <name>CCustomTitleWidget</name>
        <message>
            <source>Form</source>
            <translation>窗体</translation>
        </message>
        <message>
            <source>Tool</source>
            <translation>工具</translation>
        </message>
        <message>
            <source>ReadCode Log</source>
            <translation>读码日志</translation>
        </message>
        <message>
            <source>Config</source>
            <translation>配置</translation>
        </message>
        <message>
            <source>System</source>
            <translation>系统</translation>
        </message>
        <message>
            <source>Help</source>
            <translation>帮助</translation>
        </message>
        <message>
            <source>Device Config</source>
            <translation>设备配置</translation>
        </message>
        <message>
            <source>Expert</source>
            <translation>专家</translation>
        </message>
        <message>
            <source>Quick</source>
            <translation>快速</translation>
        </message>
        <message>
            <source>Exit Setting</source>
            <translation>退出设置</translation>
        </message>
        <message>
            <source>Scan
Settings</source>
            <translation>图像
设置</translation>
        </message>
        <message>
            <source>Code readi
ng Settings</source>
            <translation>读码
设置</translation>
        </message>
        <message>
            <source>Communicati-
 on Settings</source>
            <translation>通信
设置</translation>
        </message>
        <message>
            <source>Trigger
Setting</source>
            <translation>数据处理
设置</translation>
        </message>
        <message>
            <source>Output
Settings</source>
            <translation>输出
设置</translation>
        </message>
        <message>
            <source>Config
Management</source>
            <translation>配置
管理</translation>
        </message>
        <message>
            <source>Test mode</source>
            <translation>测试模式</translation>
        </message>
        <message>
            <source>Auto Tune</source>
            <translation>自动调优</translation>
        </message>
        <message>
            <source>Min</source>
            <translation>最小化</translation>
        </message>
        <message>
            <source>Max</source>
            <translation>最大化</translation>
        </message>
        <message>
            <source>Close</source>
            <translation>关闭</translation>
        </message>
        <message>
            <source>Normal</source>
            <translation>还原</translation>
        </message>
        <message>
            <source>Camera Tool</source>
            <translation>相机工具</translation>
        </message>
        <message>
            <source>OCR Setting</source>
            <translation>OCR设置</translation>
        </message>
        <message>
            <source>History Record</source>
            <translation>历史记录</translation>
        </message>
        <message>
            <source>Single Detect Time Show Enable</source>
            <translation>显示单次检测时间</translation>
        </message>
        <message>
            <source>Statistics</source>
            <translation>统计</translation>
        </message>
        <message>
            <source>Statistics Partial Success</source>
            <translation>部分成功计入统计</translation>
        </message>
        <message>
            <source>Statistics Enable</source>
            <translation>统计使能</translation>
        </message>
        <message>
            <source>Statistics Reset</source>
            <translation>统计清零</translation>
        </message>
        <message>
            <source>Time Set</source>
            <translation>时间设置</translation>
        </message>
        <message>
            <source>NTP</source>
            <translation>NTP</translation>
        </message>
        <message>
            <source>NTP Sync Once</source>
            <translation>NTP单次同步</translation>
        </message>
        <message>
            <source>Connected Auto Time Sync</source>
            <translation>连接后自动同步时间</translation>
        </message>
        <message>
            <source>Use Camera Time</source>
            <translation>使用相机时间</translation>
        </message>
        <message>
            <source>Discover the standard camera</source>
            <translation>发现标准相机</translation>
        </message>
        <message>
            <source>Discover the general camera</source>
            <translation>发现通用相机</translation>
        </message>
        <message>
            <source>Auto reconnect</source>
            <translation>自动重连</translation>
        </message>
        <message>
            <source>Export Config Picture</source>
            <translation>导出配置图片</translation>
        </message>
        <message>
            <source>Lock</source>
            <translation>锁定</translation>
        </message>
        <message>
            <source>Interface Lock</source>
            <translation>界面锁定</translation>
        </message>
        <message>
            <source>Config Lock</source>
            <translation>配置锁定</translation>
        </message>
        <message>
            <source>Change Config Password</source>
            <translation>修改配置密码</translation>
        </message>
        <message>
            <source>Image Save</source>
            <translation>图片保存</translation>
        </message>
        <message>
            <source>FTP Mode</source>
            <translation>FTP模式</translation>
        </message>
        <message>
            <source>TFTP Mode</source>
            <translation>TFTP模式</translation>
        </message>
        <message>
            <source>SerialPort keyBoard</source>
            <translation>串口键盘</translation>
        </message>
        <message>
            <source>Install Driver</source>
            <translation>安装驱动</translation>
        </message>
        <message>
            <source>AutoRun</source>
            <translation>开机自启</translation>
        </message>
        <message>
            <source>Open</source>
            <translation>打开</translation>
        </message>
        <message>
            <source>language</source>
            <translation>语言</translation>
        </message>
        <message>
            <source>Chinese</source>
            <translation>中文</translation>
        </message>
        <message>
            <source>English</source>
            <translation>English</translation>
        </message>
        <message>
            <source>Context Help</source>
            <translation>帮助文档</translation>
        </message>
        <message>
            <source>About</source>
            <translation>关于</translation>
        </message>
        <message>
            <source>Lock the interface?</source>
            <translation>是否锁定界面？</translation>
        </message>
        <message>
            <source>Current TriggerType is </source>
            <translation>当前触发类型为 </translation>
        </message>
        <message>
            <source>DeviceVersion isn't support AutoTune !</source>
            <translation>当前设备版本不支持自动调优！</translation>
        </message>
        <message>
            <source>The current configuration has not been saved. Do you want to save it?</source>
            <translation>当前配置尚未保存，是否保存？</translation>
        </message>
        <message>
            <source>The configuration could not be saved on the camera.</source>
            <translation>无法在相机上保存配置。</translation>
        </message>
        <message>
            <source>Please disconnect the camera before installing it.</source>
            <translation>请先断开相机连接再安装。</translation>
        </message>
        <message>
            <source>Please disconnect the camera before operating.</source>
            <translation>请先断开相机连接再操作。</translation>
        </message>
        <message>
            <source>The driver file does not exist and cannot be installed.</source>
            <translation>驱动文件不存在，无法安装。</translation>
        </message>
        <message>
            <source>Failed to install the driver file.</source>
            <translation>驱动安装失败。</translation>
        </message>
        <message>
            <source>Installation drive completed</source>
            <translation>驱动安装完成</translation>
        </message>
        <message>
            <source>The uninstallation driver file does not exist and cannot be uninstalled.</source>
            <translation>卸载文件不存在，无法卸载。</translation>
        </message>
        <message>
            <source>Failed to uninstall the driver file.</source>
            <translation>驱动卸载失败。</translation>
        </message>
        <message>
            <source>Is the latest driver, no need to install</source>
            <translation>已是最新驱动，无需安装</translation>
        </message>
        <message>
            <source>SptrCurDevice is null!</source>
            <translation>当前设备为空！</translation>
        </message>
        <message>
            <source>The setting could not be written to the configuration file.</source>
            <translation>无法将设置写入配置文件。</translation>
        </message>
        <message>
            <source>The camera type list contains characters that cannot be stored.</source>
            <translation>相机类型列表包含无法保存的字符。</translation>
        </message>
    </context>
</TS>
