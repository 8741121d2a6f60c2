<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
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
            <translation>True</translation>
        </message>
        <message>
            <source>False</source>
            <translation>False</translation>
        </message>
    </context>
    <context>
        <name>CControl</name>
        <message>
            <source>Config</source>
            <translation>Config</translation>
        </message>
    </context>
    <context>
        <name>CLineEditControl</name>
        <message>
            <source>please enter valid IP Address</source>
            <translation>please enter valid IP Address</translation>
        </message>
        <message>
            <source>Failed to set property value, please check!</source>
            <translation>Failed to set property value, please check!</translation>
        </message>
    </context>
    <context>
        <name>CCodeAngleFilterDlg</name>
        <message>
            <source>CCodeAngleFilterDlg</source>
            <translation>CCodeAngleFilterDlg</translation>
        </message>
        <message>
            <source>Code Angle Filter Selector</source>
            <translation>Code Angle Filter Selector</translation>
        </message>
        <message>
            <source>CodeAngleDirect</source>
            <translation>CodeAngleDirect</translation>
        </message>
        <message>
            <source>CodeAngleInverse</source>
            <translation>CodeAngleInverse</translation>
        </message>
    </context>
    <context>
        <name>RegionRoi</name>
        <message>
            <source>Setting</source>
            <translation>Setting</translation>
        </message>
        <message>
            <source>Area Name Select</source>
            <translation>Area Name Select</translation>
        </message>
        <message>
            <source>CodeRegionEnable</source>
            <translation>CodeRegionEnable</translation>
        </message>
        <message>
            <source>CodeRegionUserName</source>
            <translation>CodeRegionUserName</translation>
        </message>
        <message>
            <source>Rename</source>
            <translation>Rename</translation>
        </message>
        <message>
            <source>CodeRegionLeftTopX</source>
            <translation>CodeRegionLeftTopX</translation>
        </message>
        <message>
            <source>CodeRegionLeftTopY</source>
            <translation>CodeRegionLeftTopY</translation>
        </message>
        <message>
            <source>CodeRegionRightBottomX</source>
            <translation>CodeRegionRightBottomX</translation>
        </message>
        <message>
            <source>CodeRegionRightBottomY</source>
            <translation>CodeRegionRightBottomY</translation>
        </message>
        <message>
            <source>Grid ROI</source>
            <translation>Grid ROI</translation>
        </message>
        <message>
            <source> Execute</source>
            <translation> Execute</translation>
        </message>
        <message>
            <source>Advanced</source>
            <translation>Advanced</translation>
        </message>
        <message>
            <source>CodeRegionMatchCriterion</source>
            <translation>CodeRegionMatchCriterion</translation>
        </message>
        <message>
            <source>CodeRegionUserNameOutput</source>
            <translation>CodeRegionUserNameOutput</translation>
        </message>
        <message>
            <source>CodeRegionExpectedCodeNum</source>
            <translation>CodeRegionExpectedCodeNum</translation>
        </message>
        <message>
            <source>CodeRegionNoReadString</source>
            <translation>CodeRegionNoReadString</translation>
        </message>
        <message>
            <source>CodeRegionPartialReadString</source>
            <translation>CodeRegionPartialReadString</translation>
        </message>
        <message>
            <source>CodeRegionOverReadString</source>
            <translation>CodeRegionOverReadString</translation>
        </message>
        <message>
            <source>CodeRegionGoodReadString</source>
            <translation>CodeRegionGoodReadString</translation>
        </message>
        <message>
            <source>Set Region Name</source>
            <translation>Set Region Name</translation>
        </message>
        <message>
            <source>Fail to add region, over Limit!</source>
            <translation>Fail to add region, over Limit!</translation>
        </message>
        <message>
            <source>Failed to set property value, please check!</source>
            <translation>Failed to set property value, please check!</translation>
        </message>
    </context>
    <context>
        <name>SetRegionName</name>
        <message>
            <source>Name:</source>
            <translation>Name:</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>The length cannot be zero.</source>
            <translation>The length cannot be zero.</translation>
        </message>
        <message>
            <source>Length Over 16, Set User Name fail</source>
            <translation>Length Over 16, Set User Name fail</translation>
        </message>
    </context>
    <context>
        <name>CGridConfgDlg</name>
        <message>
            <source>Grid ROI</source>
            <translation>Grid ROI</translation>
        </message>
        <message>
            <source>Rows Number</source>
            <translation>Rows Number</translation>
        </message>
        <message>
            <source>Columns Number</source>
            <translation>Columns Number</translation>
        </message>
        <message>
            <source>Ok</source>
            <translation>Ok</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Maximum Rows:</source>
            <translation>Maximum Rows:</translation>
        </message>
        <message>
            <source>Maximum Columns:</source>
            <translation>Maximum Columns:</translation>
        </message>
    </context>
    <context>
        <name>CGridSaveDlg</name>
        <message>
            <source>Max</source>
            <translation>Max</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Save</source>
            <translation>Save</translation>
        </message>
    </context>
    <context>
        <name>ROIDialog</name>
        <message>
            <source>Maximize Region</source>
            <translation>Maximize Region</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Barcode ROI</source>
            <translation>Barcode ROI</translation>
        </message>
        <message>
            <source>Matrixcode ROI</source>
            <translation>Matrixcode ROI</translation>
        </message>
        <message>
            <source>Exposure ROI</source>
            <translation>Exposure ROI</translation>
        </message>
        <message>
            <source>Focus ROI</source>
            <translation>Focus ROI</translation>
        </message>
        <message>
            <source>Vision ROI</source>
            <translation>Vision ROI</translation>
        </message>
    </context>
    <context>
        <name>MutilCodeAutoTuneRoidialog</name>
        <message>
            <source> Image Adjust</source>
            <translation> Image Adjust</translation>
        </message>
        <message>
            <source>Restore</source>
            <translation>Restore</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Fail to add region, over Limit!</source>
            <translation>Fail to add region, over Limit!</translation>
        </message>
    </context>
    <context>
        <name>CHelpDlg</name>
        <message>
            <source>About Demo</source>
            <translation>About Demo</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Version</source>
            <translation>Version</translation>
        </message>
        <message>
            <source>About</source>
            <translation>About</translation>
        </message>
        <message>
            <source>Copyright (C) Tavrin developers. All rights reserved.</source>
            <translation>Copyright (C) Tavrin developers. All rights reserved.</translation>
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
            <translation>Saving Policy</translation>
        </message>
        <message>
            <source>All</source>
            <translation>All</translation>
        </message>
        <message>
            <source>Pass</source>
            <translation>Pass</translation>
        </message>
        <message>
            <source>Fail</source>
            <translation>Fail</translation>
        </message>
        <message>
            <source>Partial</source>
            <translation>Partial</translation>
        </message>
        <message>
            <source>Time-consuming</source>
            <translation>Time-consuming</translation>
        </message>
        <message>
            <source>Code Quality Grade</source>
            <translation>Code Quality Grade</translation>
        </message>
        <message>
            <source>Location</source>
            <translation>Location</translation>
        </message>
        <message>
            <source>Specify location by path select dialog when snapshot.</source>
            <translation>Specify location by path select dialog when snapshot.</translation>
        </message>
        <message>
            <source>Naming Format</source>
            <translation>Naming Format</translation>
        </message>
        <message>
            <source>Prefix</source>
            <translation>Prefix</translation>
        </message>
        <message>
            <source>NO Drop Image</source>
            <translation>NO Drop Image</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Prefix_TimeStamp_No.</source>
            <translation>Prefix_TimeStamp_No.</translation>
        </message>
        <message>
            <source>Prefix_No.</source>
            <translation>Prefix_No.</translation>
        </message>
        <message>
            <source>ImageSave</source>
            <translation>ImageSave</translation>
        </message>
        <message>
            <source>Save Config failed.</source>
            <translation>Save Config failed.</translation>
        </message>
        <message>
            <source>The time on the left cannot be longer than the time on the right.</source>
            <translation>The time on the left cannot be longer than the time on the right.</translation>
        </message>
        <message>
            <source>Save as</source>
            <translation>Save as</translation>
        </message>
    </context>
    <context>
        <name>ExportParamToPicDialog</name>
        <message>
            <source>Export Config To Picture</source>
            <translation>Export Config To Picture</translation>
        </message>
        <message>
            <source>Export Code Type</source>
            <translation>Export Code Type</translation>
        </message>
        <message>
            <source>DM code</source>
            <translation>DM code</translation>
        </message>
        <message>
            <source>QR code</source>
            <translation>QR code</translation>
        </message>
        <message>
            <source>Bar code</source>
            <translation>Bar code</translation>
        </message>
        <message>
            <source>Save Path</source>
            <translation>Save Path</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Save Config failed.</source>
            <translation>Save Config failed.</translation>
        </message>
        <message>
            <source>Path selection</source>
            <translation>Path selection</translation>
        </message>
        <message>
            <source>This operation cannot be performed because the device is disconnected.</source>
            <translation>This operation cannot be performed because the device is disconnected.</translation>
        </message>
        <message>
            <source>The current camera is the default configuration, cannot export the configuration picture, please switch the camera configuration!</source>
            <translation>The current camera is the default configuration, cannot export the configuration picture, please switch the camera configuration!</translation>
        </message>
        <message>
            <source>The path to save the image cannot be empty.</source>
            <translation>The path to save the image cannot be empty.</translation>
        </message>
        <message>
            <source>The path to save the image does not exist.</source>
            <translation>The path to save the image does not exist.</translation>
        </message>
        <message>
            <source>Export Config Picture</source>
            <translation>Export Config Picture</translation>
        </message>
        <message>
            <source>Exporting, please wait...</source>
            <translation>Exporting, please wait...</translation>
        </message>
    </context>
    <context>
        <name>CLoginDlg</name>
        <message>
            <source>Control Password Lock</source>
            <translation>Control Password Lock</translation>
        </message>
        <message>
            <source>The current window has been locked. </source>
            <translation>The current window has been locked. </translation>
        </message>
        <message>
            <source>Enter the correct control password to unlock it</source>
            <translation>Enter the correct control password to unlock it</translation>
        </message>
        <message>
            <source>Control Password</source>
            <translation>Control Password</translation>
        </message>
        <message>
            <source>Unlock</source>
            <translation>Unlock</translation>
        </message>
        <message>
            <source>Password is not right</source>
            <translation>Password is not right</translation>
        </message>
    </context>
    <context>
        <name>CConfigLockDlg</name>
        <message>
            <source>Config Lock</source>
            <translation>Config Lock</translation>
        </message>
        <message>
            <source>Please enter the correct password to shut down the device and configure the lock.</source>
            <translation>Please enter the correct password to shut down the device and configure the lock.</translation>
        </message>
        <message>
            <source>PassWord</source>
            <translation>PassWord</translation>
        </message>
        <message>
            <source>The current device configuration has been locked out. Enter the correct password to unlock it.</source>
            <translation>The current device configuration has been locked out. Enter the correct password to unlock it.</translation>
        </message>
        <message>
            <source>Old password</source>
            <translation>Old password</translation>
        </message>
        <message>
            <source>New password</source>
            <translation>New password</translation>
        </message>
        <message>
            <source>Confirm new password</source>
            <translation>Confirm new password</translation>
        </message>
        <message>
            <source>  (1) Password length not less than 8 digits
  (2) Do not use the last two historical passwords
  (3) It must include three of the following four types:
      English uppercase letters (from A to Z)
      English lowercase letters (from a to z)
      10 basic numbers (from 0 to 9)
      Special symbols (#, $, %, &amp;, *, _, @, &amp;)</source>
            <translation>  (1) Password length not less than 8 digits
  (2) Do not use the last two historical passwords
  (3) It must include three of the following four types:
      English uppercase letters (from A to Z)
      English lowercase letters (from a to z)
      10 basic numbers (from 0 to 9)
      Special symbols (#, $, %, &amp;, *, _, @, &amp;)</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Close Config Lock</source>
            <translation>Close Config Lock</translation>
        </message>
        <message>
            <source>Config Lock Password</source>
            <translation>Config Lock Password</translation>
        </message>
        <message>
            <source>Set Password</source>
            <translation>Set Password</translation>
        </message>
        <message>
            <source>Modify Lock Password</source>
            <translation>Modify Lock Password</translation>
        </message>
        <message>
            <source>Please enter password.</source>
            <translation>Please enter password.</translation>
        </message>
        <message>
            <source>The password is incorrect.</source>
            <translation>The password is incorrect.</translation>
        </message>
        <message>
            <source>Please enter new password.</source>
            <translation>Please enter new password.</translation>
        </message>
        <message>
            <source>The new passwords entered twice do not match..</source>
            <translation>The new passwords entered twice do not match..</translation>
        </message>
        <message>
            <source>The new password length not less than 8 digits.</source>
            <translation>The new password length not less than 8 digits.</translation>
        </message>
        <message>
            <source>The password does not meet the third rule.Please re-enter it.</source>
            <translation>The password does not meet the third rule.Please re-enter it.</translation>
        </message>
        <message>
            <source>Please enter your old password.</source>
            <translation>Please enter your old password.</translation>
        </message>
        <message>
            <source>Please enter your new password.</source>
            <translation>Please enter your new password.</translation>
        </message>
        <message>
            <source>The old password is incorrect.</source>
            <translation>The old password is incorrect.</translation>
        </message>
        <message>
            <source>The new password can't be the same as the last two passwords.</source>
            <translation>The new password can't be the same as the last two passwords.</translation>
        </message>
        <message>
            <source>The new password does not meet the third rule.Please re-enter it.</source>
            <translation>The new password does not meet the third rule.Please re-enter it.</translation>
        </message>
    </context>
    <context>
        <name>NTPDialog</name>
        <message>
            <source>Dialog</source>
            <translation>Dialog</translation>
        </message>
        <message>
            <source>NTP</source>
            <translation>NTP</translation>
        </message>
        <message>
            <source>Time Mode</source>
            <translation>Time Mode</translation>
        </message>
        <message>
            <source>Manual</source>
            <translation>Manual</translation>
        </message>
        <message>
            <source>Camera Time</source>
            <translation>Camera Time</translation>
        </message>
        <message>
            <source>Get Camera Time</source>
            <translation>Get Camera Time</translation>
        </message>
        <message>
            <source>System Time</source>
            <translation>System Time</translation>
        </message>
        <message>
            <source>NTP Enabled</source>
            <translation>NTP Enabled</translation>
        </message>
        <message>
            <source>NTP Server IP</source>
            <translation>NTP Server IP</translation>
        </message>
        <message>
            <source>NTP Time Interval (s)</source>
            <translation>NTP Time Interval (s)</translation>
        </message>
        <message>
            <source>Time Zone</source>
            <translation>Time Zone</translation>
        </message>
        <message>
            <source>Restart</source>
            <translation>Restart</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Please connect camera!</source>
            <translation>Please connect camera!</translation>
        </message>
        <message>
            <source>set camera parameter failed!</source>
            <translation>set camera parameter failed!</translation>
        </message>
        <message>
            <source>Set NTP parameter failed!</source>
            <translation>Set NTP parameter failed!</translation>
        </message>
        <message>
            <source>The NTP server IP address is invalid.</source>
            <translation>The NTP server IP address is invalid.</translation>
        </message>
        <message>
            <source>NTP Server</source>
            <translation>NTP Server</translation>
        </message>
        <message>
            <source>Starting the NTP server, please wait...</source>
            <translation>Starting the NTP server, please wait...</translation>
        </message>
        <message>
            <source>Stopping the NTP server, please wait...</source>
            <translation>Stopping the NTP server, please wait...</translation>
        </message>
        <message>
            <source>start NTP server succeed!</source>
            <translation>start NTP server succeed!</translation>
        </message>
        <message>
            <source>start NTP server failed!</source>
            <translation>start NTP server failed!</translation>
        </message>
        <message>
            <source>Close  NTP server succeed!</source>
            <translation>Close  NTP server succeed!</translation>
        </message>
        <message>
            <source>Close NTP server failed!</source>
            <translation>Close NTP server failed!</translation>
        </message>
        <message>
            <source>Set NTP NTPSynTriggerOnce parameter succeed!</source>
            <translation>Set NTP NTPSynTriggerOnce parameter succeed!</translation>
        </message>
        <message>
            <source>Set NTP NTPSynTriggerOnce parameter failed!</source>
            <translation>Set NTP NTPSynTriggerOnce parameter failed!</translation>
        </message>
    </context>
    <context>
        <name>MyTableWidget</name>
        <message>
            <source>Setting Project</source>
            <translation>Setting Project</translation>
        </message>
        <message>
            <source>General Configuration</source>
            <translation>General Configuration</translation>
        </message>
        <message>
            <source>True</source>
            <translation>True</translation>
        </message>
        <message>
            <source>False</source>
            <translation>False</translation>
        </message>
    </context>
    <context>
        <name>CMultiConfigSwitch</name>
        <message>
            <source>CurrentConfig</source>
            <translation>CurrentConfig</translation>
        </message>
        <message>
            <source>Independent Configuration</source>
            <translation>Independent Configuration</translation>
        </message>
    </context>
    <context>
        <name>CMultiConfigDialog</name>
        <message>
            <source>MultiConfigDialog</source>
            <translation>MultiConfigDialog</translation>
        </message>
        <message>
            <source>MultiConfigPage</source>
            <translation>MultiConfigPage</translation>
        </message>
        <message>
            <source>ConfigSave</source>
            <translation>ConfigSave</translation>
        </message>
        <message>
            <source>Camera Syncing....</source>
            <translation>Camera Syncing....</translation>
        </message>
        <message>
            <source>cancel</source>
            <translation>cancel</translation>
        </message>
        <message>
            <source>Camera Syncing failed!</source>
            <translation>Camera Syncing failed!</translation>
        </message>
        <message>
            <source>current effective userSet is:</source>
            <translation>current effective userSet is:</translation>
        </message>
        <message>
            <source>Set parameter succeed!</source>
            <translation>Set parameter succeed!</translation>
        </message>
        <message>
            <source>Set parameter failed!</source>
            <translation>Set parameter failed!</translation>
        </message>
        <message>
            <source>Userset Config</source>
            <translation>Userset Config</translation>
        </message>
        <message>
            <source>Setting userset, Please wait...</source>
            <translation>Setting userset, Please wait...</translation>
        </message>
    </context>
</TS>
