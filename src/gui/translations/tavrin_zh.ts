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
        <name>MyTableWidget</name>
        <message>
            <source>Setting Project</source>
            <translation>设置项目</translation>
        </message>
        <message>
            <source>General Configuration</source>
            <translation>通用配置</translation>
        </message>
        <message>
            <source>True</source>
            <translation>是</translation>
        </message>
        <message>
            <source>False</source>
            <translation>否</translation>
        </message>
    </context>
    <context>
        <name>CMultiConfigSwitch</name>
        <message>
            <source>CurrentConfig</source>
            <translation>当前配置</translation>
        </message>
        <message>
            <source>Independent Configuration</source>
            <translation>独立配置</translation>
        </message>
    </context>
    <context>
        <name>CMultiConfigDialog</name>
        <message>
            <source>MultiConfigDialog</source>
            <translation>多配置</translation>
        </message>
        <message>
            <source>MultiConfigPage</source>
            <translation>多配置页</translation>
        </message>
        <message>
            <source>ConfigSave</source>
            <translation>配置保存</translation>
        </message>
        <message>
            <source>Camera Syncing....</source>
            <translation>相机同步中....</translation>
        </message>
        <message>
            <source>cancel</source>
            <translation>取消</translation>
        </message>
        <message>
            <source>Camera Syncing failed!</source>
            <translation>相机同步失败！</translation>
        </message>
        <message>
            <source>current effective userSet is:</source>
            <translation>当前生效的用户参数组：</translation>
        </message>
        <message>
            <source>Set parameter succeed!</source>
            <translation>设置参数成功！</translation>
        </message>
        <message>
            <source>Set parameter failed!</source>
            <translation>设置参数失败！</translation>
        </message>
        <message>
            <source>Userset Config</source>
            <translation>用户参数组配置</translation>
        </message>
        <message>
            <source>Setting userset, Please wait...</source>
            <translation>正在设置用户参数组，请稍候...</translation>
        </message>
    </context>
</TS>
