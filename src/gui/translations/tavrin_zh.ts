<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
    <context>
        <name>MainWindow</name>
        <message>
            <source>%1 could not be saved: %2.</source>
            <translation>无法保存 %1：%2。</translation>
        </message>
        <message>
            <source>%1 could not be saved.</source>
            <translation>无法保存 %1。</translation>
        </message>
        <message>
            <source>No program was found to open the quick reference. It is at:
%1</source>
            <translation>未找到可打开快速参考的程序。它位于：
%1</translation>
        </message>
        <message>
            <source>%1 could not be saved. The previous file is kept.</source>
            <translation>无法保存 %1。已保留原文件。</translation>
        </message>
        <message>
            <source>Tavrin</source>
            <translation>Tavrin</translation>
        </message>
        <message>
            <source>Do you want to perform this function?</source>
            <translation>是否执行此功能？</translation>
        </message>
        <message>
            <source>Do you want to perform AutoTune operation?</source>
            <translation>是否执行自动调优操作？</translation>
        </message>
        <message>
            <source>Do you want to perform AutoLight operation?</source>
            <translation>是否执行自动调光操作？</translation>
        </message>
        <message>
            <source>Do you want to perform AutoFocus operation?</source>
            <translation>是否执行自动对焦操作？</translation>
        </message>
        <message>
            <source>Do you want to perform CodeTrain operation?</source>
            <translation>是否执行读码训练操作？</translation>
        </message>
        <message>
            <source>Do you want to add a new set of configurations ? 							The current configuration will coexist with the original configuration, 							and you can have a maximum of two sets of configurations. 							Clicking 'ReadCode Train' will reset the configurations.</source>
            <translation>是否新增一组配置？							当前配置将与原配置共存，							最多可有两组配置。							点击“读码训练”将重置配置。</translation>
        </message>
        <message>
            <source>read dir failed, can't find any qm file</source>
            <translation>读取目录失败，找不到任何qm文件</translation>
        </message>
        <message>
            <source>File not found.</source>
            <translation>找不到文件。</translation>
        </message>
        <message>
            <source>Disconnecting cameras...</source>
            <translation>正在断开相机...</translation>
        </message>
        <message>
            <source>Focusing calibration before whether also need to adjust the focus area?
</source>
            <translation>对焦标定前是否还需要调整对焦区域？
</translation>
        </message>
        <message>
            <source>Do you need to adjust the focus area before obtaining the field distance?
</source>
            <translation>获取景深前是否需要调整对焦区域？
</translation>
        </message>
        <message>
            <source>If you do not need to adjust, please click "OK" to exit this operation directly; If you need to adjust, please click "Cancel" to skip this window.</source>
            <translation>如不需要调整，请点击“确定”直接退出此操作；如需要调整，请点击“取消”跳过此窗口。</translation>
        </message>
        <message>
            <source>%1 could not be saved: %2. The previous file is kept.</source>
            <translation>无法保存 %1：%2。已保留原文件。</translation>
        </message>
        <message>
            <source>No program was found to open the quick reference. It is at:</source>
            <translation>未找到可打开快速参考的程序。它位于：</translation>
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
            <translation>图像保存</translation>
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
            <translation>NTP</translation>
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
        <message>
            <source>Image saving</source>
            <translation>图像保存</translation>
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
            <source>%1 FPS, %2 incomplete/s   </source>
            <translation>%1 帧/秒，%2 帧/秒不完整   </translation>
        </message>
        <message>
            <source>%1 FPS, no frames   </source>
            <translation>%1 帧/秒，无图像   </translation>
        </message>
        <message>
            <source>%1 FPS, %2 incomplete/s, %3 lost/s   </source>
            <translation>%1 帧/秒，%2 帧/秒不完整，%3 帧/秒丢失   </translation>
        </message>
        <message>
            <source>%1 FPS, %2 lost/s   </source>
            <translation>%1 帧/秒，%2 帧/秒丢失   </translation>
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
        <message>
            <source>Nothing to record: the image saving settings (System &gt; Image Save) choose no picture folder or no images to save.</source>
            <translation>无可录制内容：图像保存设置（系统 &gt; 图像保存）未选择图片文件夹或要保存的图像。</translation>
        </message>
        <message>
            <source>Recording stopped: the disk holding %1 is almost full.</source>
            <translation>录制已停止：%1 所在的磁盘空间即将用尽。</translation>
        </message>
        <message>
            <source>Recording stopped: images could not be written to %1.</source>
            <translation>录制已停止：图像无法写入 %1。</translation>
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
        <message>
            <source>disconnect the camera first</source>
            <translation>请先断开相机</translation>
        </message>
        <message>
            <source>the camera is in use by another program or PC</source>
            <translation>相机正被其他程序或电脑使用</translation>
        </message>
        <message>
            <source>the camera is connected already</source>
            <translation>相机已连接</translation>
        </message>
        <message>
            <source>connect the camera first</source>
            <translation>请先连接相机</translation>
        </message>
        <message>
            <source>%1 (%2)</source>
            <translation>%1（%2）</translation>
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
        <message>
            <source>not known yet</source>
            <translation>尚未获知</translation>
        </message>
        <message>
            <source>%1 (%2)</source>
            <translation>%1（%2）</translation>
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
            <source>%1: %2</source>
            <translation>%1：%2</translation>
        </message>
        <message>
            <source>%1 (%2)</source>
            <translation>%1（%2）</translation>
        </message>
        <message>
            <source> was not connected: another host controls it.</source>
            <translation>未连接：另一台主机正在控制它。</translation>
        </message>
        <message>
            <source> was not connected: it does not say whether another host controls it.</source>
            <translation>未连接：它未说明是否有另一台主机在控制它。</translation>
        </message>
        <message>
            <source>%1 stopped answering and has been closed.</source>
            <translation>%1 已停止响应，已关闭。</translation>
        </message>
        <message>
            <source>%1 stopped sending images; it still answers.</source>
            <translation>%1 已停止发送图像，但仍有应答。</translation>
        </message>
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
            <translation>IP 地址</translation>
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
            <source>JSON files (*.json)</source>
            <translation>JSON 文件 (*.json)</translation>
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
            <source>The file is larger than %1 MB or holds more than %2 lists or %3 devices.</source>
            <translation>文件大于 %1 MB，或列表多于 %2 个、设备多于 %3 台。</translation>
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
        <message>
            <source>Error</source>
            <translation>错误</translation>
        </message>
        <message>
            <source>Connected</source>
            <translation>已连接</translation>
        </message>
        <message>
            <source>Not connected</source>
            <translation>未连接</translation>
        </message>
        <message>
            <source>Connected, acquiring images</source>
            <translation>已连接，正在采集图像</translation>
        </message>
        <message>
            <source>Warning</source>
            <translation>警告</translation>
        </message>
        <message>
            <source>Offline</source>
            <translation>离线</translation>
        </message>
        <message>
            <source>: </source>
            <translation>：</translation>
        </message>
        <message>
            <source>the camera's IP address does not fit the network card. Use Force IP to change it.</source>
            <translation>相机的 IP 地址与网卡不匹配，请使用强制 IP 修改。</translation>
        </message>
        <message>
            <source>the camera is in use by another program or PC.</source>
            <translation>相机正被其他程序或电脑使用。</translation>
        </message>
        <message>
            <source>the USB3 camera driver is not installed.</source>
            <translation>未安装 USB3 相机驱动。</translation>
        </message>
        <message>
            <source>the camera is not on a USB 3 port.</source>
            <translation>相机未连接在 USB 3 接口上。</translation>
        </message>
        <message>
            <source>the camera does not run at USB 3 SuperSpeed.</source>
            <translation>相机未以 USB 3 超高速运行。</translation>
        </message>
        <message>
            <source>Access Status</source>
            <translation>访问状态</translation>
        </message>
        <message>
            <source>Configuration Valid</source>
            <translation>配置有效</translation>
        </message>
        <message>
            <source>Description</source>
            <translation>描述</translation>
        </message>
        <message>
            <source>Device GUID</source>
            <translation>设备 GUID</translation>
        </message>
        <message>
            <source>Device ID</source>
            <translation>设备 ID</translation>
        </message>
        <message>
            <source>Driver Installed</source>
            <translation>驱动已安装</translation>
        </message>
        <message>
            <source>Family Name</source>
            <translation>系列名称</translation>
        </message>
        <message>
            <source>Full Speed Support</source>
            <translation>支持全速</translation>
        </message>
        <message>
            <source>Gateway</source>
            <translation>网关</translation>
        </message>
        <message>
            <source>GenCP Version</source>
            <translation>GenCP 版本</translation>
        </message>
        <message>
            <source>High Speed Support</source>
            <translation>支持高速</translation>
        </message>
        <message>
            <source>IP Configuration</source>
            <translation>IP 配置</translation>
        </message>
        <message>
            <source>Low Speed Support</source>
            <translation>支持低速</translation>
        </message>
        <message>
            <source>MAC</source>
            <translation>MAC 地址</translation>
        </message>
        <message>
            <source>Manufacture</source>
            <translation>制造商信息</translation>
        </message>
        <message>
            <source>Max Power</source>
            <translation>最大功率</translation>
        </message>
        <message>
            <source>Model</source>
            <translation>型号</translation>
        </message>
        <message>
            <source>Port ID</source>
            <translation>端口 ID</translation>
        </message>
        <message>
            <source>Protocol Version</source>
            <translation>协议版本</translation>
        </message>
        <message>
            <source>Revision</source>
            <translation>修订版本</translation>
        </message>
        <message>
            <source>Speed</source>
            <translation>速度</translation>
        </message>
        <message>
            <source>Subnet Mask</source>
            <translation>子网掩码</translation>
        </message>
        <message>
            <source>Subsystem ID</source>
            <translation>子系统 ID</translation>
        </message>
        <message>
            <source>Super Speed Support</source>
            <translation>支持超高速</translation>
        </message>
        <message>
            <source>U3V Serial Number</source>
            <translation>U3V 序列号</translation>
        </message>
        <message>
            <source>U3V Version</source>
            <translation>U3V 版本</translation>
        </message>
        <message>
            <source>User Defined Name</source>
            <translation>用户自定义名称</translation>
        </message>
        <message>
            <source>Vendor ID</source>
            <translation>厂商 ID</translation>
        </message>
        <message>
            <source>Vendor Name</source>
            <translation>厂商名称</translation>
        </message>
        <message>
            <source>Vendor</source>
            <translation>厂商</translation>
        </message>
        <message>
            <source>Version</source>
            <translation>版本</translation>
        </message>
    </context>
    <context>
        <name>CSetIpThread</name>
        <message>
            <source>Device not found.</source>
            <translation>未找到设备。</translation>
        </message>
    </context>
    <context>
        <name>CSetIPDlg</name>
        <message>
            <source>Force IP failed.</source>
            <translation>强制IP失败。</translation>
        </message>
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
        <message>
            <source>Connect a camera and select it first.</source>
            <translation>请先连接并选择相机。</translation>
        </message>
        <message>
            <source>The camera does not support automatic tuning.</source>
            <translation>该相机不支持自动调参。</translation>
        </message>
    </context>
    <context>
        <name>QHistoryRecord</name>
        <message>
            <source>Form</source>
            <translation>窗体</translation>
        </message>
        <message>
            <source>Statistics</source>
            <translation>统计</translation>
        </message>
        <message>
            <source>History</source>
            <translation>历史</translation>
        </message>
        <message>
            <source>Quality</source>
            <translation>质量</translation>
        </message>
        <message>
            <source>Train Infomation</source>
            <translation>训练信息</translation>
        </message>
        <message>
            <source>Output Results</source>
            <translation>输出结果</translation>
        </message>
        <message>
            <source>Clear Statistics</source>
            <translation>清除统计</translation>
        </message>
        <message>
            <source>Clear All Statistics</source>
            <translation>清除全部统计</translation>
        </message>
        <message>
            <source>Clear History</source>
            <translation>清除历史</translation>
        </message>
        <message>
            <source>Export</source>
            <translation>导出</translation>
        </message>
        <message>
            <source>ResultFilt</source>
            <translation>结果筛选</translation>
        </message>
        <message>
            <source>Expand</source>
            <translation>展开</translation>
        </message>
        <message>
            <source>collapse</source>
            <translation>收起</translation>
        </message>
        <message>
            <source>Quality Paramter</source>
            <translation>质量参数</translation>
        </message>
        <message>
            <source>Score</source>
            <translation>分数</translation>
        </message>
        <message>
            <source>Grade</source>
            <translation>等级</translation>
        </message>
        <message>
            <source>Total</source>
            <translation>总数</translation>
        </message>
        <message>
            <source>Succeed</source>
            <translation>成功</translation>
        </message>
        <message>
            <source>Failed</source>
            <translation>失败</translation>
        </message>
        <message>
            <source>Rate</source>
            <translation>读码率</translation>
        </message>
        <message>
            <source>NocodeRate</source>
            <translation>无码率</translation>
        </message>
        <message>
            <source>ISO15416</source>
            <translation>ISO15416</translation>
        </message>
        <message>
            <source>ISO15415</source>
            <translation>ISO15415</translation>
        </message>
        <message>
            <source>DPM</source>
            <translation>DPM</translation>
        </message>
        <message>
            <source>Item</source>
            <translation>项目</translation>
        </message>
        <message>
            <source>Scan Configuration</source>
            <translation>扫描配置</translation>
        </message>
        <message>
            <source>Code Reading Configuration</source>
            <translation>读码配置</translation>
        </message>
        <message>
            <source>BarCodeProcessControl</source>
            <translation>条码处理控制</translation>
        </message>
        <message>
            <source>MatrixCodeProcessControl</source>
            <translation>二维码处理控制</translation>
        </message>
        <message>
            <source>Light Configuration</source>
            <translation>光源配置</translation>
        </message>
        <message>
            <source>Code Score</source>
            <translation>码评分</translation>
        </message>
        <message>
            <source>Best Score :</source>
            <translation>最佳分数：</translation>
        </message>
        <message>
            <source>Tune Time</source>
            <translation>调优时间</translation>
        </message>
        <message>
            <source>Time Take</source>
            <translation>耗时</translation>
        </message>
        <message>
            <source>Code Data</source>
            <translation>码内容</translation>
        </message>
        <message>
            <source>Output</source>
            <translation>输出</translation>
        </message>
        <message>
            <source>Connect Method</source>
            <translation>连接方式</translation>
        </message>
        <message>
            <source>Destination</source>
            <translation>目标</translation>
        </message>
    </context>
    <context>
        <name>CHistoryWidget</name>
        <message>
            <source>All</source>
            <translation>全部</translation>
        </message>
        <message>
            <source>Complete</source>
            <translation>完全成功</translation>
        </message>
        <message>
            <source>Partial</source>
            <translation>部分成功</translation>
        </message>
        <message>
            <source>NoRead</source>
            <translation>未读到</translation>
        </message>
        <message>
            <source>PhaseComplete</source>
            <translation>阶段完全成功</translation>
        </message>
        <message>
            <source>PhaseNoRead</source>
            <translation>阶段未读到</translation>
        </message>
        <message>
            <source>PhasePartial</source>
            <translation>阶段部分成功</translation>
        </message>
        <message>
            <source>PhaseFail</source>
            <translation>阶段失败</translation>
        </message>
        <message>
            <source>Statistics Reset</source>
            <translation>统计清零</translation>
        </message>
        <message>
            <source>Trigger Time(ms)</source>
            <translation>触发时间(ms)</translation>
        </message>
        <message>
            <source>ReadCode Time(ms)</source>
            <translation>读码时间(ms)</translation>
        </message>
        <message>
            <source>Result State</source>
            <translation>结果状态</translation>
        </message>
        <message>
            <source>Recode Type</source>
            <translation>码类型</translation>
        </message>
        <message>
            <source>ReadCode Content</source>
            <translation>读码内容</translation>
        </message>
        <message>
            <source>Quality Evaluation</source>
            <translation>质量评分</translation>
        </message>
        <message>
            <source>Quality Grade</source>
            <translation>质量等级</translation>
        </message>
        <message>
            <source>Quality Grade Judgment</source>
            <translation>质量等级判定</translation>
        </message>
        <message>
            <source>Save File</source>
            <translation>保存文件</translation>
        </message>
        <message>
            <source>Failed to export the record file:</source>
            <translation>导出记录文件失败：</translation>
        </message>
        <message>
            <source>Picture</source>
            <translation>图片</translation>
        </message>
        <message>
            <source>deviceName</source>
            <translation>设备名称</translation>
        </message>
        <message>
            <source>totalNum</source>
            <translation>总数</translation>
        </message>
        <message>
            <source>succeedNum</source>
            <translation>成功数</translation>
        </message>
        <message>
            <source>failedNum</source>
            <translation>失败数</translation>
        </message>
        <message>
            <source>succeedRate</source>
            <translation>成功率</translation>
        </message>
        <message>
            <source>Do you want to reset the result statistics for all connected device?</source>
            <translation>是否清零所有已连接设备的结果统计？</translation>
        </message>
        <message>
            <source>Total</source>
            <translation>总计</translation>
        </message>
        <message>
            <source>Decode</source>
            <translation>解码</translation>
        </message>
        <message>
            <source>SymbolContrast</source>
            <translation>符号对比度</translation>
        </message>
        <message>
            <source>Decodability</source>
            <translation>可解码性</translation>
        </message>
        <message>
            <source>MinimumEdgeContrast</source>
            <translation>最小边缘对比度</translation>
        </message>
        <message>
            <source>Modulation</source>
            <translation>调制比</translation>
        </message>
        <message>
            <source>MinimumReflectance</source>
            <translation>最小反射率</translation>
        </message>
        <message>
            <source>Defects</source>
            <translation>缺陷度</translation>
        </message>
        <message>
            <source>ReflectanceMargin</source>
            <translation>反射率余量</translation>
        </message>
        <message>
            <source>FixedPatternDamage</source>
            <translation>固定图形损伤</translation>
        </message>
        <message>
            <source>AxialNonuniformity</source>
            <translation>轴向不均匀性</translation>
        </message>
        <message>
            <source>GridNonuniformity</source>
            <translation>网格不均匀性</translation>
        </message>
        <message>
            <source>PrintGrowthHorizontal</source>
            <translation>水平印刷增长</translation>
        </message>
        <message>
            <source>PrintGrowthVertical</source>
            <translation>垂直印刷增长</translation>
        </message>
        <message>
            <source>UnusedErrorCorrection</source>
            <translation>未用纠错</translation>
        </message>
        <message>
            <source>FormatInformationDamage</source>
            <translation>格式信息损伤</translation>
        </message>
        <message>
            <source>VersionInformationDamage</source>
            <translation>版本信息损伤</translation>
        </message>
        <message>
            <source>CellContrast</source>
            <translation>单元对比度</translation>
        </message>
        <message>
            <source>CellModulation</source>
            <translation>单元调制比</translation>
        </message>
        <message>
            <source>Barcode</source>
            <translation>一维码</translation>
        </message>
        <message>
            <source>Matrix Code</source>
            <translation>二维码</translation>
        </message>
    </context>
    <context>
        <name>CImageShowDlg</name>
        <message>
            <source>File Directory</source>
            <translation>文件目录</translation>
        </message>
        <message>
            <source>Save Copy</source>
            <translation>保存副本</translation>
        </message>
        <message>
            <source>Save a copy as</source>
            <translation>副本另存为</translation>
        </message>
        <message>
            <source>Failed to save a copy of the picture:</source>
            <translation>保存图片副本失败：</translation>
        </message>
    </context>
    <context>
        <name>InstallCheck</name>
        <message>
            <source>The folder %1 (settings and page descriptions) is missing.</source>
            <translation>缺少文件夹 %1（设置和页面描述）。</translation>
        </message>
        <message>
            <source>The folder %1 (settings and page descriptions) cannot be read.</source>
            <translation>无法读取文件夹 %1（设置和页面描述）。</translation>
        </message>
        <message>
            <source>Camera descriptions in %1 could not be loaded: simulated readers are missing from the device list.</source>
            <translation>无法加载 %1 中的相机描述：设备列表中缺少模拟读码器。</translation>
        </message>
    </context>
    <context>
        <name>InstallNotice</name>
        <message>
            <source>The program is not installed completely; install it again, or copy the whole program folder.</source>
            <translation>程序安装不完整；请重新安装，或复制整个程序文件夹。</translation>
        </message>
    </context>
    <context>
        <name>LoadImageThread</name>
        <message>
            <source>Input Happen Error</source>
            <translation>输入发生错误</translation>
        </message>
        <message>
            <source>Input timeout: </source>
            <translation>输入超时：</translation>
        </message>
        <message>
            <source>Input Image Complete</source>
            <translation>图片输入完成</translation>
        </message>
        <message>
            <source>Input ended: %1 of %2 pictures fed, %3 not fed.</source>
            <translation>输入结束：已输入 %1/%2 张图片，%3 张未输入。</translation>
        </message>
        <message>
            <source>%1 more in the image-input record.</source>
            <translation>其余 %1 张见图片输入记录。</translation>
        </message>
    </context>
    <context>
        <name>CInputImageFile</name>
        <message>
            <source>Failed to write image file.</source>
            <translation>写入图片文件失败。</translation>
        </message>
        <message>
            <source>Error image file format.</source>
            <translation>图片文件格式错误。</translation>
        </message>
        <message>
            <source>Failed to copy file.</source>
            <translation>复制文件失败。</translation>
        </message>
        <message>
            <source>Image too large: %1 (%2 x %3 pixels, at most %4).</source>
            <translation>图片过大：%1（%2 x %3 像素，最多 %4）。</translation>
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
    <context>
        <name>CConfigManagement</name>
        <message>
            <source>Export</source>
            <translation>导出</translation>
        </message>
        <message>
            <source>Import</source>
            <translation>导入</translation>
        </message>
        <message>
            <source>Save Config</source>
            <translation>保存配置</translation>
        </message>
        <message>
            <source>Save config</source>
            <translation>保存配置</translation>
        </message>
        <message>
            <source>Restore</source>
            <translation>恢复</translation>
        </message>
        <message>
            <source>Save</source>
            <translation>保存</translation>
        </message>
        <message>
            <source>Restore Default Config</source>
            <translation>恢复出厂配置</translation>
        </message>
        <message>
            <source>Restart Device</source>
            <translation>重启设备</translation>
        </message>
        <message>
            <source>Multi Config Control</source>
            <translation>多配置控制</translation>
        </message>
        <message>
            <source>MainSwitchEnable</source>
            <translation>多配置总开关</translation>
        </message>
        <message>
            <source>Multi Config Setting</source>
            <translation>多配置设置</translation>
        </message>
        <message>
            <source>Setting</source>
            <translation>设置</translation>
        </message>
        <message>
            <source>More user configuration group settings</source>
            <translation>更多用户参数组设置</translation>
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
            <source>Are you sure to restore the configuration as factory?</source>
            <translation>确定恢复出厂配置吗？</translation>
        </message>
        <message>
            <source>Are you sure to restore the configuration as enabled configuration?</source>
            <translation>确定恢复为已启用的配置吗？</translation>
        </message>
        <message>
            <source>Are you sure to restart the device?</source>
            <translation>确定重启设备吗？</translation>
        </message>
        <message>
            <source>Export Config</source>
            <translation>导出配置</translation>
        </message>
        <message>
            <source>Import Config</source>
            <translation>导入配置</translation>
        </message>
        <message>
            <source>Exporting param to File, Please wait...</source>
            <translation>正在导出参数到文件，请稍候...</translation>
        </message>
        <message>
            <source>Importing param to camera, Please wait...</source>
            <translation>正在导入参数到相机，请稍候...</translation>
        </message>
        <message>
            <source>Export config failed.</source>
            <translation>导出配置失败。</translation>
        </message>
        <message>
            <source>Export config succeed.</source>
            <translation>导出配置成功。</translation>
        </message>
        <message>
            <source>camera is offline</source>
            <translation>相机离线</translation>
        </message>
        <message>
            <source>open configuration file error</source>
            <translation>打开配置文件错误</translation>
        </message>
        <message>
            <source>invalid configuration file format</source>
            <translation>配置文件格式无效</translation>
        </message>
        <message>
            <source>unsupported configuration file, camera model does not match</source>
            <translation>不支持的配置文件，相机型号不匹配</translation>
        </message>
        <message>
            <source>write device value failed</source>
            <translation>写入设备参数失败</translation>
        </message>
        <message>
            <source>configuration file too large or too deeply nested</source>
            <translation>配置文件过大或嵌套过深</translation>
        </message>
        <message>
            <source>unknown error</source>
            <translation>未知错误</translation>
        </message>
        <message>
            <source>Configuration file import failed</source>
            <translation>配置文件导入失败</translation>
        </message>
        <message>
            <source>: </source>
            <translation>：</translation>
        </message>
        <message>
            <source>.</source>
            <translation>。</translation>
        </message>
        <message>
            <source>Failed properties:
</source>
            <translation>失败的属性：
</translation>
        </message>
        <message>
            <source>Configuration file has been successfully imported.</source>
            <translation>配置文件导入成功。</translation>
        </message>
        <message>
            <source>Do you need to save the current properties?</source>
            <translation>是否保存当前参数？</translation>
        </message>
        <message>
            <source>Saving</source>
            <translation>保存中</translation>
        </message>
        <message>
            <source>Saving, please wait...</source>
            <translation>正在保存，请稍候...</translation>
        </message>
        <message>
            <source>Failed to save data.</source>
            <translation>保存数据失败。</translation>
        </message>
        <message>
            <source>Save data successfully.</source>
            <translation>保存数据成功。</translation>
        </message>
        <message>
            <source>configuration file exceeds a limit of the import</source>
            <translation>配置文件超出导入限制</translation>
        </message>
        <message numerus="yes">
            <source>%1 (%Ln times)</source>
            <translation>
                <numerusform>%1（%Ln 次）</numerusform>
            </translation>
        </message>
        <message>
            <source>%1 (%2)</source>
            <translation>%1（%2）</translation>
        </message>
        <message numerus="yes">
            <source>%1 (%2; %Ln times)</source>
            <translation>
                <numerusform>%1（%2；%Ln 次）</numerusform>
            </translation>
        </message>
        <message numerus="yes">
            <source> and %Ln more</source>
            <translation>
                <numerusform>，另有 %Ln 项</numerusform>
            </translation>
        </message>
    </context>
    <context>
        <name>CConfigModifyForm</name>
        <message>
            <source>CConfigModefyForm</source>
            <translation>配置管理</translation>
        </message>
        <message>
            <source>Multi Config Managerment</source>
            <translation>多配置管理</translation>
        </message>
        <message>
            <source>Config Managerment</source>
            <translation>配置管理</translation>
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
            <source>Increase new config</source>
            <translation>新增配置</translation>
        </message>
        <message>
            <source>Increase new config fail.</source>
            <translation>新增配置失败。</translation>
        </message>
    </context>
    <context>
        <name>CConfigModifyLabel</name>
        <message>
            <source>CConfigModefyLabel</source>
            <translation>配置</translation>
        </message>
        <message>
            <source>Save</source>
            <translation>保存</translation>
        </message>
        <message>
            <source>Enable</source>
            <translation>启用</translation>
        </message>
        <message>
            <source>Enabled</source>
            <translation>已启用</translation>
        </message>
        <message>
            <source>The enabled config can't delete.</source>
            <translation>已启用的配置不能删除。</translation>
        </message>
    </context>
    <context>
        <name>CConfigChangeForm</name>
        <message>
            <source>Multi Configuration Switching Settings</source>
            <translation>多配置切换设置</translation>
        </message>
        <message>
            <source>Multi Config Switch Management</source>
            <translation>多配置切换管理</translation>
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
            <source>Multi Config Enable</source>
            <translation>多配置使能</translation>
        </message>
        <message>
            <source>The selected multi configuration group must be greater than 1!</source>
            <translation>选择的多配置组必须多于1个！</translation>
        </message>
        <message>
            <source>Enable switch multi config fail.</source>
            <translation>启用多配置切换失败。</translation>
        </message>
        <message>
            <source>Do you want to save the current modified multi configuration switching list?</source>
            <translation>是否保存当前修改的多配置切换列表？</translation>
        </message>
    </context>
    <context>
        <name>CConfigChangeLabel</name>
        <message>
            <source>Enable:</source>
            <translation>启用：</translation>
        </message>
        <message>
            <source>Enabled</source>
            <translation>已启用</translation>
        </message>
        <message>
            <source>Disabled</source>
            <translation>未启用</translation>
        </message>
    </context>
    <context>
        <name>CMoreConfig</name>
        <message>
            <source>Default startup enable configuration group:</source>
            <translation>默认上电启用的配置组：</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>确定</translation>
        </message>
        <message>
            <source>More user configuration group settings</source>
            <translation>更多用户参数组设置</translation>
        </message>
        <message>
            <source>Default startup enables configuration group switching prompt</source>
            <translation>默认上电启用配置组切换提示</translation>
        </message>
        <message>
            <source>    Do you want to switch the default startup to enable user configuration groups? The current configuration parameters will be saved to the original configuration group. The new user configuration group parameters will be enabled and set to the configuration group enabled on power. 
</source>
            <translation>    是否切换默认上电启用的用户参数组？当前配置参数将保存到原配置组，新用户参数组的参数将被启用并设为上电启用的配置组。
</translation>
        </message>
        <message>
            <source>Set parameter failed!</source>
            <translation>设置参数失败！</translation>
        </message>
    </context>
    <context>
        <name>CUserCfgSession</name>
        <message>
            <source>load</source>
            <translation>加载</translation>
        </message>
        <message>
            <source>save</source>
            <translation>保存</translation>
        </message>
        <message>
            <source>Prompt for loading configuration parameters!</source>
            <translation>加载配置参数提示！</translation>
        </message>
        <message>
            <source>    Do you want to load the parameters for changing user configuration groups? 
</source>
            <translation>    是否加载该用户参数组的参数？
</translation>
        </message>
        <message>
            <source>Save configuration prompt!</source>
            <translation>保存配置提示！</translation>
        </message>
        <message>
            <source>    Do you want to save the current parameters to the specified user configuration group? 
</source>
            <translation>    是否将当前参数保存到该用户参数组？
</translation>
        </message>
    </context>
    <context>
        <name>TFTPDialog</name>
        <message>
            <source>Dialog</source>
            <translation>TFTP 配置</translation>
        </message>
        <message>
            <source>TFTP Config</source>
            <translation>TFTP 配置</translation>
        </message>
        <message>
            <source>TFTP Server Enabled</source>
            <translation>启用 TFTP 服务器</translation>
        </message>
        <message>
            <source>TFTP Enabled</source>
            <translation>启用 TFTP</translation>
        </message>
        <message>
            <source>Image Url</source>
            <translation>图像地址</translation>
        </message>
        <message>
            <source>Image Name</source>
            <translation>图像名称</translation>
        </message>
        <message>
            <source>Decode Timeout</source>
            <translation>解码超时</translation>
        </message>
        <message>
            <source>camera is not connect!</source>
            <translation>相机未连接！</translation>
        </message>
        <message>
            <source>TFTP Server is not enable!</source>
            <translation>TFTP 服务器未启用！</translation>
        </message>
        <message>
            <source>TFTP property is not enable!</source>
            <translation>TFTP 属性未启用！</translation>
        </message>
        <message>
            <source>Camera Stream is not play!</source>
            <translation>相机未在取流！</translation>
        </message>
        <message>
            <source>Open TFTP Server failed!</source>
            <translation>打开 TFTP 服务器失败！</translation>
        </message>
        <message>
            <source>set TFTP ImageSource param failed!</source>
            <translation>设置 TFTP 图像来源参数失败！</translation>
        </message>
        <message>
            <source>set TFTP ImageUrl param failed!</source>
            <translation>设置 TFTP 图像地址参数失败！</translation>
        </message>
        <message>
            <source>set TFTP ImageURL param failed!</source>
            <translation>设置 TFTP 图像地址参数失败！</translation>
        </message>
        <message>
            <source>set TFTP ImageName param failed!</source>
            <translation>设置 TFTP 图像名称参数失败！</translation>
        </message>
        <message>
            <source>Inputing </source>
            <translation>正在输入 </translation>
        </message>
        <message>
            <source>Image Files (*.png *.jpg *.jpeg *.bmp);;Binary Files (*.bin);;All Files (*.*)</source>
            <translation>图像文件 (*.png *.jpg *.jpeg *.bmp);;二进制文件 (*.bin);;所有文件 (*.*)</translation>
        </message>
    </context>
    <context>
        <name>COcrSetting</name>
        <message>
            <source>OCR Setting</source>
            <translation>OCR 设置</translation>
        </message>
        <message>
            <source>OCR Enabled</source>
            <translation>启用 OCR</translation>
        </message>
        <message>
            <source>CheckBox</source>
            <translation>启用</translation>
        </message>
        <message>
            <source>Location</source>
            <translation>位置</translation>
        </message>
        <message>
            <source>Upgrade Status</source>
            <translation>升级状态</translation>
        </message>
        <message>
            <source>Upgrade</source>
            <translation>升级</translation>
        </message>
        <message>
            <source>Cancle</source>
            <translation>取消</translation>
        </message>
        <message>
            <source>Import Config</source>
            <translation>导入配置</translation>
        </message>
        <message>
            <source>OCR file is importing</source>
            <translation>OCR 文件正在导入</translation>
        </message>
        <message>
            <source>camera is not connect!</source>
            <translation>相机未连接！</translation>
        </message>
        <message>
            <source>Please select ocr file!</source>
            <translation>请选择 OCR 文件！</translation>
        </message>
        <message>
            <source>OCR file is not exist!</source>
            <translation>OCR 文件不存在！</translation>
        </message>
        <message>
            <source>Open TFTP Server failed!</source>
            <translation>打开 TFTP 服务器失败！</translation>
        </message>
        <message>
            <source>Write OCR Info to camera fail!</source>
            <translation>写入 OCR 信息到相机失败！</translation>
        </message>
        <message>
            <source>upgrade failed!</source>
            <translation>升级失败！</translation>
        </message>
        <message>
            <source>upgrade success!</source>
            <translation>升级成功！</translation>
        </message>
    </context>
    <context>
        <name>COneKeySetting</name>
        <message>
            <source>Auto Tune</source>
            <translation>自动调参</translation>
        </message>
        <message>
            <source>Do you want to perform OneKeySetting Operation ?</source>
            <translation>是否执行一键调参操作？</translation>
        </message>
        <message>
            <source>Advanced</source>
            <translation>高级</translation>
        </message>
        <message>
            <source>General</source>
            <translation>常规</translation>
        </message>
        <message>
            <source>CodeTraining</source>
            <translation>码训练</translation>
        </message>
        <message>
            <source>LightTraining</source>
            <translation>光源训练</translation>
        </message>
        <message>
            <source>CodeTrainEnable</source>
            <translation>码训练使能</translation>
        </message>
        <message>
            <source>Setting</source>
            <translation>设置</translation>
        </message>
        <message>
            <source>AutoFocusEnable</source>
            <translation>自动对焦使能</translation>
        </message>
        <message>
            <source>AutoLightEnable</source>
            <translation>自动调光使能</translation>
        </message>
        <message>
            <source>TrainingSetting</source>
            <translation>训练设置</translation>
        </message>
        <message>
            <source>TrainingMode</source>
            <translation>训练模式</translation>
        </message>
        <message>
            <source>Standard</source>
            <translation>标准</translation>
        </message>
        <message>
            <source>Complex</source>
            <translation>复杂</translation>
        </message>
        <message>
            <source>AutoImgPreProcEnable</source>
            <translation>自动图像预处理</translation>
        </message>
        <message>
            <source>BarCodeNumb</source>
            <translation>条码数量</translation>
        </message>
        <message>
            <source>MatrixCodeNumb</source>
            <translation>二维码数量</translation>
        </message>
        <message>
            <source>AutoLightStrategy</source>
            <translation>调光策略</translation>
        </message>
        <message>
            <source>ExposureFirst</source>
            <translation>曝光优先</translation>
        </message>
        <message>
            <source>GainFirst</source>
            <translation>增益优先</translation>
        </message>
        <message>
            <source>TuneMode</source>
            <translation>调参模式</translation>
        </message>
        <message>
            <source>Static</source>
            <translation>静态</translation>
        </message>
        <message>
            <source>Dynamic</source>
            <translation>动态</translation>
        </message>
        <message>
            <source>LineSpeed</source>
            <translation>线速度</translation>
        </message>
        <message>
            <source>CodeResolution</source>
            <translation>码分辨率</translation>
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
            <source>Please connect camera!</source>
            <translation>请连接相机！</translation>
        </message>
        <message>
            <source>Device is invalid,autoTune fail,please try again</source>
            <translation>设备无效，自动调参失败，请重试</translation>
        </message>
        <message>
            <source>Please ensure BarCodeNumb and MatrixCodeNumb are not 0!</source>
            <translation>请确保条码数量和二维码数量不全为 0！</translation>
        </message>
        <message>
            <source>get AutoImgPreProcEnable parm failed!</source>
            <translation>获取 AutoImgPreProcEnable 参数失败！</translation>
        </message>
        <message>
            <source>get BarCodeNumb parm failed!</source>
            <translation>获取 BarCodeNumb 参数失败！</translation>
        </message>
        <message>
            <source>get MatrixCodeNumb parm failed!</source>
            <translation>获取 MatrixCodeNumb 参数失败！</translation>
        </message>
        <message>
            <source>get AutoLightEnable parm failed!</source>
            <translation>获取 AutoLightEnable 参数失败！</translation>
        </message>
        <message>
            <source>get AutoLightStrategy parm failed!</source>
            <translation>获取 AutoLightStrategy 参数失败！</translation>
        </message>
        <message>
            <source>get TuneMode parm failed!</source>
            <translation>获取 TuneMode 参数失败！</translation>
        </message>
        <message>
            <source>get LineSpeed parm failed!</source>
            <translation>获取 LineSpeed 参数失败！</translation>
        </message>
        <message>
            <source>get CodeResolution parm failed!</source>
            <translation>获取 CodeResolution 参数失败！</translation>
        </message>
        <message>
            <source>get TrainingMode parm failed!</source>
            <translation>获取 TrainingMode 参数失败！</translation>
        </message>
        <message>
            <source>get AutoFocusEnable parm failed!</source>
            <translation>获取 AutoFocusEnable 参数失败！</translation>
        </message>
        <message>
            <source>Set AutoImgPreProcEnable parm failed!</source>
            <translation>设置 AutoImgPreProcEnable 参数失败！</translation>
        </message>
        <message>
            <source>Set BarCodeNumb parm failed!</source>
            <translation>设置 BarCodeNumb 参数失败！</translation>
        </message>
        <message>
            <source>Set MatrixCodeNumb parm failed!</source>
            <translation>设置 MatrixCodeNumb 参数失败！</translation>
        </message>
        <message>
            <source>Set AutoLightEnable parm failed!</source>
            <translation>设置 AutoLightEnable 参数失败！</translation>
        </message>
        <message>
            <source>Set AutoLightStrategy failed!</source>
            <translation>设置 AutoLightStrategy 参数失败！</translation>
        </message>
        <message>
            <source>Set TuneMode failed!</source>
            <translation>设置 TuneMode 参数失败！</translation>
        </message>
        <message>
            <source>Set LineSpeed failed!</source>
            <translation>设置 LineSpeed 参数失败！</translation>
        </message>
        <message>
            <source>Set CodeResolution failed!</source>
            <translation>设置 CodeResolution 参数失败！</translation>
        </message>
        <message>
            <source>Set TrainingMode failed!</source>
            <translation>设置 TrainingMode 参数失败！</translation>
        </message>
        <message>
            <source>Set AutoFocusEnable parm failed!</source>
            <translation>设置 AutoFocusEnable 参数失败！</translation>
        </message>
    </context>
    <context>
        <name>CAlgorithmSettings</name>
        <message>
            <source>Common Configuration</source>
            <translation>常规配置</translation>
        </message>
        <message>
            <source>Senior Configuration</source>
            <translation>高级配置</translation>
        </message>
        <message>
            <source>ReadCode Train</source>
            <translation>读码训练</translation>
        </message>
        <message>
            <source>Add ReadCode Train</source>
            <translation>追加读码训练</translation>
        </message>
        <message>
            <source>ROI Type</source>
            <translation>ROI类型</translation>
        </message>
        <message>
            <source>ROI Draw</source>
            <translation>绘制ROI</translation>
        </message>
        <message>
            <source>ROI Reset</source>
            <translation>重置ROI</translation>
        </message>
        <message>
            <source>Area ROI</source>
            <translation>区域ROI</translation>
        </message>
        <message>
            <source>AreaROI Draw</source>
            <translation>绘制区域ROI</translation>
        </message>
        <message>
            <source>BarCodeROI</source>
            <translation>一维码ROI</translation>
        </message>
        <message>
            <source>MatrixCodeROI</source>
            <translation>二维码ROI</translation>
        </message>
        <message>
            <source>VisionROI</source>
            <translation>视觉ROI</translation>
        </message>
        <message>
            <source>ExposureROI</source>
            <translation>曝光ROI</translation>
        </message>
        <message>
            <source>FocusROI</source>
            <translation>对焦ROI</translation>
        </message>
        <message>
            <source>Unsupported trigger type, please switch the trigger type to FreeRun.</source>
            <translation>不支持的触发类型，请将触发类型切换为自由运行。</translation>
        </message>
        <message>
            <source>Failed to get camera image.</source>
            <translation>获取相机图像失败。</translation>
        </message>
        <message>
            <source>Failed to get camera image size.</source>
            <translation>获取相机图像尺寸失败。</translation>
        </message>
        <message>
            <source>The project is not running and the camera image cannot be obtained.</source>
            <translation>项目未运行，无法获取相机图像。</translation>
        </message>
        <message>
            <source>Get camera image timeout.</source>
            <translation>获取相机图像超时。</translation>
        </message>
    </context>
    <context>
        <name>CAlgorithmDetailedSetting</name>
        <message>
            <source>CodeRegionMatchEnable</source>
            <translation>多区域读码匹配</translation>
        </message>
        <message>
            <source>Multi regions ROI code</source>
            <translation>多区域ROI读码</translation>
        </message>
        <message>
            <source>ROI read code</source>
            <translation>ROI读码</translation>
        </message>
        <message>
            <source>Area ROI</source>
            <translation>区域ROI</translation>
        </message>
        <message>
            <source>Unsupported trigger type, please switch the trigger type to FreeRun.</source>
            <translation>不支持的触发类型，请将触发类型切换为自由运行。</translation>
        </message>
        <message>
            <source>Failed to get camera image.</source>
            <translation>获取相机图像失败。</translation>
        </message>
        <message>
            <source>Failed to get camera image size.</source>
            <translation>获取相机图像尺寸失败。</translation>
        </message>
    </context>
    <context>
        <name>CAlgorithmAreaWidget</name>
        <message>
            <source>Assign Code Reading Area</source>
            <translation>指定读码区域</translation>
        </message>
        <message>
            <source>VisionROI</source>
            <translation>读码区域</translation>
        </message>
        <message>
            <source>Assign BarCode Reading Area</source>
            <translation>指定一维码读码区域</translation>
        </message>
        <message>
            <source>BarCodeROI</source>
            <translation>一维码区域</translation>
        </message>
        <message>
            <source>Assign MatrixCode Reading Area</source>
            <translation>指定二维码读码区域</translation>
        </message>
        <message>
            <source>MatrixCodeROI</source>
            <translation>二维码区域</translation>
        </message>
    </context>
    <context>
        <name>CImageSettings</name>
        <message>
            <source>Common Configuration</source>
            <translation>常规配置</translation>
        </message>
        <message>
            <source>Senior Configuration</source>
            <translation>高级配置</translation>
        </message>
    </context>
    <context>
        <name>CImageCommonSetting</name>
        <message>
            <source>Auto Focus</source>
            <translation>自动对焦</translation>
        </message>
        <message>
            <source>Auto Brightness</source>
            <translation>自动亮度</translation>
        </message>
        <message>
            <source>Assign AutoLight ROI</source>
            <translation>指定自动亮度区域</translation>
        </message>
        <message>
            <source>Draw AutoLight ROI</source>
            <translation>绘制自动亮度区域</translation>
        </message>
        <message>
            <source>Assign AutoFocus ROI</source>
            <translation>指定自动对焦区域</translation>
        </message>
        <message>
            <source>Draw AutoFocus ROI</source>
            <translation>绘制自动对焦区域</translation>
        </message>
        <message>
            <source>Unsupported trigger type, please switch the trigger type to FreeRun.</source>
            <translation>不支持的触发类型，请将触发类型切换为自由运行。</translation>
        </message>
        <message>
            <source>Failed to get camera image.</source>
            <translation>获取相机图像失败。</translation>
        </message>
        <message>
            <source>Failed to get camera image size.</source>
            <translation>获取相机图像尺寸失败。</translation>
        </message>
        <message>
            <source>The project is not running and the camera image cannot be obtained.</source>
            <translation>项目未运行，无法获取相机图像。</translation>
        </message>
        <message>
            <source>Get camera image timeout.</source>
            <translation>获取相机图像超时。</translation>
        </message>
    </context>
    <context>
        <name>CImageDetailedSetting</name>
        <message>
            <source>Due to image size modification.
ROI related configurations have been automatically adjusted.</source>
            <translation>由于图像尺寸已修改，
ROI相关配置已自动调整。</translation>
        </message>
    </context>
    <context>
        <name>CTuneLogForm</name>
        <message>
            <source>Trigger Input</source>
            <translation>触发输入</translation>
        </message>
        <message>
            <source>Camera Log</source>
            <translation>相机日志</translation>
        </message>
        <message>
            <source>Time</source>
            <translation>时间</translation>
        </message>
        <message>
            <source>Mode</source>
            <translation>模式</translation>
        </message>
        <message>
            <source>Format</source>
            <translation>格式</translation>
        </message>
        <message>
            <source>State</source>
            <translation>状态</translation>
        </message>
        <message>
            <source>Result Output</source>
            <translation>结果输出</translation>
        </message>
        <message>
            <source>Read Code </source>
            <translation>读码 </translation>
        </message>
    </context>
    <context>
        <name>CImgAlgSettings</name>
        <message>
            <source>One key Setting</source>
            <translation>一键设置</translation>
        </message>
        <message>
            <source>Auto Brightness</source>
            <translation>自动亮度</translation>
        </message>
        <message>
            <source>One Focus Setting</source>
            <translation>一键对焦</translation>
        </message>
        <message>
            <source>ReadCode Train</source>
            <translation>读码训练</translation>
        </message>
    </context>
    <context>
        <name>CAutoSetting</name>
        <message>
            <source>AdvancedConfig</source>
            <translation>高级配置</translation>
        </message>
        <message>
            <source>Begin AutoTune</source>
            <translation>开始自动调优</translation>
        </message>
        <message>
            <source>Begin MutilCodeTune</source>
            <translation>开始多码调优</translation>
        </message>
        <message>
            <source>Start Configuration</source>
            <translation>开始配置</translation>
        </message>
        <message>
            <source>No stream available, please start streaming.</source>
            <translation>没有图像流，请先开始采集。</translation>
        </message>
        <message>
            <source>Failed to get camera image.</source>
            <translation>获取相机图像失败。</translation>
        </message>
        <message>
            <source>Failed to get camera image size.</source>
            <translation>获取相机图像尺寸失败。</translation>
        </message>
        <message>
            <source>Designated area training</source>
            <translation>指定区域训练</translation>
        </message>
    </context>
    <context>
        <name>CCommunicationSettings</name>
        <message>
            <source>Form</source>
            <translation>通信设置</translation>
        </message>
        <message>
            <source>EthernetTCommunication</source>
            <translation>以太网通信</translation>
        </message>
        <message>
            <source>SerialCommunication</source>
            <translation>串口通信</translation>
        </message>
        <message>
            <source>PLCCommunication</source>
            <translation>PLC通信</translation>
        </message>
        <message>
            <source>FTPCommunication</source>
            <translation>FTP通信</translation>
        </message>
        <message>
            <source>NetBuildingCommunication</source>
            <translation>组网通信</translation>
        </message>
    </context>
    <context>
        <name>FtpDialog</name>
        <message>
            <source>Dialog</source>
            <translation>FTP 模式</translation>
        </message>
        <message>
            <source>FTP MODE</source>
            <translation>FTP 模式</translation>
        </message>
        <message>
            <source>UserName</source>
            <translation>用户名</translation>
        </message>
        <message>
            <source>Password</source>
            <translation>密码</translation>
        </message>
        <message>
            <source>Root Dir</source>
            <translation>根目录</translation>
        </message>
        <message>
            <source>FTP Port</source>
            <translation>FTP 端口</translation>
        </message>
        <message>
            <source>FTP Status</source>
            <translation>FTP 状态</translation>
        </message>
        <message>
            <source>Close</source>
            <translation>关闭</translation>
        </message>
        <message>
            <source>Restart</source>
            <translation>重启</translation>
        </message>
        <message>
            <source>Show password</source>
            <translation>显示密码</translation>
        </message>
        <message>
            <source>Choose the root folder</source>
            <translation>选择根目录</translation>
        </message>
        <message>
            <source>password or userName is invalid.</source>
            <translation>密码或用户名无效。</translation>
        </message>
        <message>
            <source>Root Dir is Empty.</source>
            <translation>根目录为空。</translation>
        </message>
        <message>
            <source>UserName is Empty.</source>
            <translation>用户名为空。</translation>
        </message>
        <message>
            <source>Password is Empty.</source>
            <translation>密码为空。</translation>
        </message>
        <message>
            <source>The FTP settings cannot be saved to %1.</source>
            <translation>FTP 设置无法保存到 %1。</translation>
        </message>
        <message>
            <source>Open FTP Server Successful</source>
            <translation>打开 FTP 服务器成功</translation>
        </message>
        <message>
            <source>Open FTP Server Failed</source>
            <translation>打开 FTP 服务器失败</translation>
        </message>
        <message>
            <source>FTP service is closed!</source>
            <translation>FTP 服务已关闭！</translation>
        </message>
        <message>
            <source>Close  FTP server succeed!</source>
            <translation>关闭 FTP 服务器成功！</translation>
        </message>
        <message>
            <source>Close FTP server failed!</source>
            <translation>关闭 FTP 服务器失败！</translation>
        </message>
        <message>
            <source>FTP Server</source>
            <translation>FTP 服务器</translation>
        </message>
        <message>
            <source>Starting the FTP server, please wait...</source>
            <translation>正在启动 FTP 服务器，请稍候...</translation>
        </message>
        <message>
            <source>Stopping the FTP server, please wait...</source>
            <translation>正在停止 FTP 服务器，请稍候...</translation>
        </message>
        <message>
            <source>No permission to open port %1: ports below 1024 need root rights. Run Tavrin as root, or have the administrator give the FTP server program the right to open them.</source>
            <translation>无权打开端口 %1：1024 以下的端口需要 root 权限。请以 root 运行 Tavrin，或请管理员授予 FTP 服务器程序打开这些端口的权限。</translation>
        </message>
        <message>
            <source>Port %1 is already in use by another program.</source>
            <translation>端口 %1 已被其他程序占用。</translation>
        </message>
        <message>
            <source>The FTP server stopped: %1</source>
            <translation>FTP 服务器已停止：%1</translation>
        </message>
        <message>
            <source>The FTP server stopped without a message.</source>
            <translation>FTP 服务器已停止，未给出原因。</translation>
        </message>
        <message>
            <source>The FTP server program %1 is missing.</source>
            <translation>缺少 FTP 服务器程序 %1。</translation>
        </message>
        <message>
            <source>The FTP server program %1 cannot be started.</source>
            <translation>无法启动 FTP 服务器程序 %1。</translation>
        </message>
        <message>
            <source>The FTP server did not answer on port %1 within %2 s.</source>
            <translation>FTP 服务器未在 %2 秒内于端口 %1 应答。</translation>
        </message>
    </context>
    <context>
        <name>CVideoManagerForm</name>
        <message>
            <source>Form</source>
            <translation>窗体</translation>
        </message>
        <message>
            <source>Analog Trigger</source>
            <translation>模拟触发</translation>
        </message>
        <message>
            <source>Single device config</source>
            <translation>单设备配置</translation>
        </message>
        <message>
            <source>Multi device config</source>
            <translation>多设备配置</translation>
        </message>
        <message>
            <source>Display</source>
            <translation>显示</translation>
        </message>
        <message>
            <source>Bayer Demosaicing Algorithm</source>
            <translation>Bayer插值算法</translation>
        </message>
        <message>
            <source>Disabled</source>
            <translation>不限制</translation>
        </message>
        <message>
            <source>30 FPS</source>
            <translation>30 FPS</translation>
        </message>
        <message>
            <source>60 FPS</source>
            <translation>60 FPS</translation>
        </message>
        <message>
            <source>Nearest Neighbor</source>
            <translation>最近邻</translation>
        </message>
        <message>
            <source>Bilinear</source>
            <translation>双线性</translation>
        </message>
        <message>
            <source>Edge Sensing</source>
            <translation>边缘感知</translation>
        </message>
        <message>
            <source>Display Chunk Data</source>
            <translation>显示Chunk数据</translation>
        </message>
        <message>
            <source>Display Text Data</source>
            <translation>显示文本数据</translation>
        </message>
        <message>
            <source>Display Crosshair</source>
            <translation>显示十字线</translation>
        </message>
        <message>
            <source>Set Crosshair Color</source>
            <translation>设置十字线颜色</translation>
        </message>
        <message>
            <source>Image Tool</source>
            <translation>图像工具</translation>
        </message>
        <message>
            <source>Display Setup</source>
            <translation>显示设置</translation>
        </message>
        <message>
            <source>Full Screen</source>
            <translation>全屏</translation>
        </message>
        <message>
            <source>Exit Full Screen</source>
            <translation>退出全屏</translation>
        </message>
        <message>
            <source>Begin RealStream</source>
            <translation>开始实时流</translation>
        </message>
        <message>
            <source>Exit RealStream</source>
            <translation>退出实时流</translation>
        </message>
        <message>
            <source>Trigger Once</source>
            <translation>触发一次</translation>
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
            <source>Snapshot</source>
            <translation>抓拍</translation>
        </message>
        <message>
            <source>Record</source>
            <translation>录像</translation>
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
            <source>Zoom In</source>
            <translation>放大</translation>
        </message>
        <message>
            <source>Zoom Out</source>
            <translation>缩小</translation>
        </message>
        <message>
            <source>Fit Screen</source>
            <translation>适应屏幕</translation>
        </message>
        <message>
            <source>Original Size</source>
            <translation>原始尺寸</translation>
        </message>
        <message>
            <source>Center</source>
            <translation>居中</translation>
        </message>
        <message>
            <source>Lock Rect</source>
            <translation>锁定矩形</translation>
        </message>
        <message>
            <source>Unlock Rect</source>
            <translation>解锁矩形</translation>
        </message>
        <message>
            <source>1-Window</source>
            <translation>1窗口</translation>
        </message>
        <message>
            <source>2-Window</source>
            <translation>2窗口</translation>
        </message>
        <message>
            <source>4-Window</source>
            <translation>4窗口</translation>
        </message>
        <message>
            <source>9-Window</source>
            <translation>9窗口</translation>
        </message>
        <message>
            <source>16-Window</source>
            <translation>16窗口</translation>
        </message>
        <message>
            <source>Save Config failed.</source>
            <translation>保存配置失败。</translation>
        </message>
        <message>
            <source>Please connect the device or select the connected device!</source>
            <translation>请连接设备或选择已连接的设备！</translation>
        </message>
    </context>
    <context>
        <name>readCodeLogDialog</name>
        <message>
            <source>ReadCodeLog</source>
            <translation>读码日志</translation>
        </message>
        <message>
            <source>ReadCode Log</source>
            <translation>读码日志</translation>
        </message>
        <message>
            <source>Export</source>
            <translation>导出</translation>
        </message>
        <message>
            <source>Refresh</source>
            <translation>刷新</translation>
        </message>
        <message>
            <source>Create Time(s)</source>
            <translation>创建时间(s)</translation>
        </message>
        <message>
            <source>File Length</source>
            <translation>文件长度</translation>
        </message>
        <message>
            <source>File Name</source>
            <translation>文件名</translation>
        </message>
        <message>
            <source>Reading the camera's log list...</source>
            <translation>正在读取相机日志列表...</translation>
        </message>
        <message>
            <source>Read camera Log List failed!</source>
            <translation>读取相机日志列表失败！</translation>
        </message>
        <message>
            <source>Export camera Log</source>
            <translation>导出相机日志</translation>
        </message>
        <message>
            <source>failed!</source>
            <translation>失败！</translation>
        </message>
        <message>
            <source>Reading the camera's log...</source>
            <translation>正在读取相机日志...</translation>
        </message>
        <message>
            <source>The camera log %1 is empty.</source>
            <translation>相机日志 %1 为空。</translation>
        </message>
        <message>
            <source>Cannot write %1.</source>
            <translation>无法写入 %1。</translation>
        </message>
        <message>
            <source>please choose export Log!</source>
            <translation>请选择要导出的日志！</translation>
        </message>
        <message>
            <source>Save File</source>
            <translation>保存文件</translation>
        </message>
        <message>
            <source>Log Files (*.Log)</source>
            <translation>日志文件 (*.Log)</translation>
        </message>
    </context>
    <context>
        <name>CCentralWidget</name>
        <message>
            <source>Form</source>
            <translation>设置</translation>
        </message>
        <message>
            <source>Ctrl+F3</source>
            <translation>Ctrl+F3</translation>
        </message>
    </context>
    <context>
        <name>CTrainingStartPrompt</name>
        <message>
            <source>Training</source>
            <translation>训练</translation>
        </message>
        <message>
            <source>Training Prompt</source>
            <translation>训练提示</translation>
        </message>
        <message>
            <source>Prompt</source>
            <translation>提示</translation>
        </message>
        <message>
            <source>Multiconfig Select</source>
            <translation>多配置选择</translation>
        </message>
        <message>
            <source>JoinInfo</source>
            <translation>参与信息</translation>
        </message>
        <message>
            <source>Join</source>
            <translation>参与切换</translation>
        </message>
        <message>
            <source>NoJoin</source>
            <translation>不参与切换</translation>
        </message>
        <message>
            <source>MainSwitchEnable</source>
            <translation>多配置总开关</translation>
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
            <source>Save</source>
            <translation>保存</translation>
        </message>
        <message>
            <source> camera connect fail</source>
            <translation> 相机连接失败</translation>
        </message>
        <message>
            <source> start command execution fails!</source>
            <translation> 启动命令执行失败！</translation>
        </message>
        <message>
            <source>  command is executing!</source>
            <translation>  命令正在执行！</translation>
        </message>
        <message>
            <source> wait command execution fails!</source>
            <translation> 等待命令执行失败！</translation>
        </message>
        <message>
            <source> command completes execution!</source>
            <translation> 命令执行完成！</translation>
        </message>
        <message>
            <source> training save fail</source>
            <translation> 训练保存失败</translation>
        </message>
        <message>
            <source> training cancel success</source>
            <translation> 训练取消成功</translation>
        </message>
        <message>
            <source> training cancel fail</source>
            <translation> 训练取消失败</translation>
        </message>
        <message>
            <source>Train Success!</source>
            <translation>训练成功！</translation>
        </message>
        <message>
            <source>Train Fail, Light is not Reasonable</source>
            <translation>训练失败，光照不合理</translation>
        </message>
        <message>
            <source>Train Fail, Please set ROI Area</source>
            <translation>训练失败，请设置ROI区域</translation>
        </message>
        <message>
            <source>Train Fail</source>
            <translation>训练失败</translation>
        </message>
        <message>
            <source>Train Fail, Please use complex mode</source>
            <translation>训练失败，请使用复杂模式</translation>
        </message>
    </context>
    <context>
        <name>CUndisplayCharKeyDlg</name>
        <message>
            <source>Special Characters</source>
            <translation>特殊字符</translation>
        </message>
    </context>
    <context>
        <name>TftpServer</name>
        <message>
            <source>TFTP Server</source>
            <translation>TFTP 服务器</translation>
        </message>
        <message>
            <source>Opening the TFTP server, please wait...</source>
            <translation>正在打开 TFTP 服务器，请稍候...</translation>
        </message>
        <message>
            <source>No permission to open the TFTP port: ports below 1024 need root rights. Run Tavrin as root, or have the administrator install Tavrin's TFTP port helper.</source>
            <translation>无权打开 TFTP 端口：1024 以下的端口需要 root 权限。请以 root 运行 Tavrin，或请管理员安装 Tavrin 的 TFTP 端口助手。</translation>
        </message>
        <message>
            <source>The TFTP port is already in use by another program. Close that program (another TFTP server, for one), then try again.</source>
            <translation>TFTP 端口已被其他程序占用。请关闭该程序（例如另一个 TFTP 服务器）后重试。</translation>
        </message>
        <message>
            <source>The address %1 is not one of this PC's.</source>
            <translation>地址 %1 不属于本机。</translation>
        </message>
        <message>
            <source>The reader's IP address is unknown, so the server cannot be limited to it.</source>
            <translation>读码器的 IP 地址未知，无法将服务器限定于该读码器。</translation>
        </message>
        <message>
            <source>The PC address facing the reader is unknown.</source>
            <translation>面向读码器的本机地址未知。</translation>
        </message>
    </context>
    <context>
        <name>TimeService</name>
        <message>
            <source>chronyd did not stay up (no process in %1)</source>
            <translation>chronyd 未能持续运行（%1 中没有进程）</translation>
        </message>
        <message>
            <source>chronyd (process %1) did not stop</source>
            <translation>chronyd（进程 %1）未停止</translation>
        </message>
        <message>
            <source>The time service chrony is not installed on this PC. Install the package chrony, then try again.</source>
            <translation>此电脑未安装时间服务 chrony。请安装 chrony 软件包后重试。</translation>
        </message>
        <message>
            <source>Changing the PC's time service needs root rights. Run Tavrin as root, or install pkexec so that Tavrin can ask for the password.</source>
            <translation>更改电脑的时间服务需要 root 权限。请以 root 运行 Tavrin，或安装 pkexec 以便 Tavrin 询问密码。</translation>
        </message>
        <message>
            <source>Root rights were not granted, so nothing was changed. Try again and give the password.</source>
            <translation>未获得 root 权限，未做任何更改。请重试并输入密码。</translation>
        </message>
        <message>
            <source>The NTP server settings could not be stored.</source>
            <translation>无法保存 NTP 服务器设置。</translation>
        </message>
        <message>
            <source>The time service failed.</source>
            <translation>时间服务失败。</translation>
        </message>
        <message>
            <source>The NTP server settings could not be stored. Check that this file can be written:</source>
            <translation>无法保存 NTP 服务器设置。请检查此文件是否可写：</translation>
        </message>
        <message>
            <source>The time service failed. Its message:</source>
            <translation>时间服务失败。其消息：</translation>
        </message>
    </context>
    <context>
        <name>CCommonMessageBox</name>
        <message>
            <source>OK</source>
            <translation>确定</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>取消</translation>
        </message>
        <message>
            <source>Yes</source>
            <translation>是</translation>
        </message>
        <message>
            <source>No</source>
            <translation>否</translation>
        </message>
    </context>
    <context>
        <name>CMoreConfigMessageBox</name>
        <message>
            <source>OK</source>
            <translation>确定</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>取消</translation>
        </message>
    </context>
    <context>
        <name>CTitleBarBase</name>
        <message>
            <source>Close</source>
            <translation>关闭</translation>
        </message>
        <message>
            <source>Maximize</source>
            <translation>最大化</translation>
        </message>
        <message>
            <source>Minimize</source>
            <translation>最小化</translation>
        </message>
        <message>
            <source>Restore</source>
            <translation>还原</translation>
        </message>
    </context>
    <context>
        <name>CRvDevice</name>
        <message>
            <source>AddCodeTrain is going!</source>
            <translation>正在添加读码训练！</translation>
        </message>
        <message>
            <source>AutoFocus is going!</source>
            <translation>正在自动对焦！</translation>
        </message>
        <message>
            <source>AutoLight is going!</source>
            <translation>正在自动调光！</translation>
        </message>
        <message>
            <source>AutoTune is going!</source>
            <translation>正在自动调参！</translation>
        </message>
        <message>
            <source>CodeTrain is going!</source>
            <translation>正在读码训练！</translation>
        </message>
        <message>
            <source>MotionDetect is in progress, operation failed!</source>
            <translation>运动检测进行中，操作失败！</translation>
        </message>
        <message>
            <source>MultiConfig Switch is in progress, operation failed!</source>
            <translation>多配置切换进行中，操作失败！</translation>
        </message>
        <message>
            <source>Set parameter failed!</source>
            <translation>设置参数失败！</translation>
        </message>
        <message>
            <source>Smart camera unsupport this function!</source>
            <translation>智能相机不支持此功能！</translation>
        </message>
    </context>
    <context>
        <name>CCameraDevice</name>
        <message>
            <source>The camera offers no image stream.</source>
            <translation>相机不提供图像流。</translation>
        </message>
        <message>
            <source>The camera is not connected.</source>
            <translation>相机未连接。</translation>
        </message>
        <message>
            <source>The image size cannot be read.</source>
            <translation>无法读取图像尺寸。</translation>
        </message>
        <message>
            <source>Interface Info
</source>
            <translation>接口信息
</translation>
        </message>
        <message>
            <source>
Device Info
</source>
            <translation>
设备信息
</translation>
        </message>
    </context>
    <context>
        <name>CExportParamToPicAdapter</name>
        <message>
            <source>Error exporting attribute mapping table.</source>
            <translation>导出属性映射表出错。</translation>
        </message>
        <message>
            <source>Error setting camera difference properties.</source>
            <translation>设置相机差异属性出错。</translation>
        </message>
        <message>
            <source>Failed to export current configuration information.</source>
            <translation>导出当前配置信息失败。</translation>
        </message>
        <message>
            <source>Failed to export default configuration information.</source>
            <translation>导出默认配置信息失败。</translation>
        </message>
        <message>
            <source>Failed to generate image.</source>
            <translation>生成图片失败。</translation>
        </message>
        <message>
            <source>Failed to save picture.</source>
            <translation>保存图片失败。</translation>
        </message>
        <message>
            <source>The configuration information is successfully exported to multiple images.</source>
            <translation>配置信息已成功导出为多张图片。</translation>
        </message>
        <message>
            <source>The configuration information is successfully exported to the image.</source>
            <translation>配置信息已成功导出为图片。</translation>
        </message>
        <message>
            <source>The get difference property is empty and the image cannot be exported.</source>
            <translation>差异属性为空，无法导出图片。</translation>
        </message>
    </context>
    <context>
        <name>CWaitGifForm</name>
        <message>
            <source>Connecting the device, please wait...</source>
            <translation>正在连接设备，请稍候...</translation>
        </message>
        <message>
            <source>Disconnecting the device, please wait...</source>
            <translation>正在断开设备，请稍候...</translation>
        </message>
        <message>
            <source>Loading properties...</source>
            <translation>正在加载属性...</translation>
        </message>
    </context>
    <context>
        <name>ConfigDamageNotice</name>
        <message>
            <source>Damaged file kept as:
%1</source>
            <translation>损坏的文件已保留为：
%1</translation>
        </message>
        <message>
            <source>The settings file was damaged and has been set aside. The interface lock stays on.</source>
            <translation>设置文件已损坏并已另存。界面锁保持开启。</translation>
        </message>
    </context>
    <context>
        <name>CRvLineEditSearch</name>
        <message>
            <source>Clear</source>
            <translation>清除</translation>
        </message>
    </context>
    <context>
        <name>CPhaseSnapThread</name>
        <message>
            <source>Total Info (image count= %1)</source>
            <translation>总信息（图像数量= %1）</translation>
        </message>
        <message>
            <source>ImageInfo id=%1 </source>
            <translation>图像信息 id=%1 </translation>
        </message>
    </context>
    <context>
        <name>PartialImportNotice</name>
        <message>
            <source>%1 holds %2 of the %3 values of %4 (import ended by the quit at %5).</source>
            <translation>%1 已写入 %4 的 %3 个值中的 %2 个（导入于 %5 因程序退出而中止）。</translation>
        </message>
        <message>
            <source>The reader %1 holds only part of the parameter file %2: the program ended while it was imported. Import the file again, or load a saved user set.</source>
            <translation>读码器 %1 只写入了参数文件 %2 的一部分：导入期间程序已退出。请重新导入该文件，或加载已保存的用户配置组。</translation>
        </message>
        <message>
            <source>%1 readers hold only part of a parameter file: the program ended while it was imported. Import the files again, or load a saved user set.</source>
            <translation>%1 台读码器只写入了参数文件的一部分：导入期间程序已退出。请重新导入这些文件，或加载已保存的用户配置组。</translation>
        </message>
    </context>
    <context>
        <name>ClosingNotice</name>
        <message>
            <source>Still closing, ending in the background:</source>
            <translation>仍在关闭，将在后台结束：</translation>
        </message>
        <message>
            <source>and %1 more</source>
            <translation>及另外 %1 个</translation>
        </message>
    </context>
    <context>
        <name>CCaptureImage</name>
        <message>
            <source>Read cut short: %1 % of the picture&apos;s print read.</source>
            <translation>读取提前结束：已读取图片中 %1% 的印刷内容。</translation>
        </message>
    </context>
</TS>
