<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
    <context>
        <name>MainWindow</name>
        <message>
            <source>%1 could not be saved: %2.</source>
            <translation>%1 could not be saved: %2.</translation>
        </message>
        <message>
            <source>%1 could not be saved.</source>
            <translation>%1 could not be saved.</translation>
        </message>
        <message>
            <source>No program was found to open the quick reference. It is at:
%1</source>
            <translation>No program was found to open the quick reference. It is at:
%1</translation>
        </message>
        <message>
            <source>%1 could not be saved. The previous file is kept.</source>
            <translation>%1 could not be saved. The previous file is kept.</translation>
        </message>
        <message>
            <source>Tavrin</source>
            <translation>Tavrin</translation>
        </message>
        <message>
            <source>Do you want to perform this function?</source>
            <translation>Do you want to perform this function?</translation>
        </message>
        <message>
            <source>Do you want to perform AutoTune operation?</source>
            <translation>Do you want to perform AutoTune operation?</translation>
        </message>
        <message>
            <source>Do you want to perform AutoLight operation?</source>
            <translation>Do you want to perform AutoLight operation?</translation>
        </message>
        <message>
            <source>Do you want to perform AutoFocus operation?</source>
            <translation>Do you want to perform AutoFocus operation?</translation>
        </message>
        <message>
            <source>Do you want to perform CodeTrain operation?</source>
            <translation>Do you want to perform CodeTrain operation?</translation>
        </message>
        <message>
            <source>Do you want to add a new set of configurations ? 							The current configuration will coexist with the original configuration, 							and you can have a maximum of two sets of configurations. 							Clicking 'ReadCode Train' will reset the configurations.</source>
            <translation>Do you want to add a new set of configurations ? 							The current configuration will coexist with the original configuration, 							and you can have a maximum of two sets of configurations. 							Clicking 'ReadCode Train' will reset the configurations.</translation>
        </message>
        <message>
            <source>read dir failed, can't find any qm file</source>
            <translation>read dir failed, can't find any qm file</translation>
        </message>
        <message>
            <source>File not found.</source>
            <translation>File not found.</translation>
        </message>
        <message>
            <source>Disconnecting cameras...</source>
            <translation>Disconnecting cameras...</translation>
        </message>
        <message>
            <source>Focusing calibration before whether also need to adjust the focus area?
</source>
            <translation>Focusing calibration before whether also need to adjust the focus area?
</translation>
        </message>
        <message>
            <source>Do you need to adjust the focus area before obtaining the field distance?
</source>
            <translation>Do you need to adjust the focus area before obtaining the field distance?
</translation>
        </message>
        <message>
            <source>If you do not need to adjust, please click "OK" to exit this operation directly; If you need to adjust, please click "Cancel" to skip this window.</source>
            <translation>If you do not need to adjust, please click "OK" to exit this operation directly; If you need to adjust, please click "Cancel" to skip this window.</translation>
        </message>
        <message>
            <source>%1 could not be saved: %2. The previous file is kept.</source>
            <translation>%1 could not be saved: %2. The previous file is kept.</translation>
        </message>
        <message>
            <source>No program was found to open the quick reference. It is at:</source>
            <translation>No program was found to open the quick reference. It is at:</translation>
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
            <translation>Code Angle Filter</translation>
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
            <translation>Region Enable</translation>
        </message>
        <message>
            <source>CodeRegionUserName</source>
            <translation>Region Name</translation>
        </message>
        <message>
            <source>Rename</source>
            <translation>Rename</translation>
        </message>
        <message>
            <source>CodeRegionLeftTopX</source>
            <translation>Left Top X</translation>
        </message>
        <message>
            <source>CodeRegionLeftTopY</source>
            <translation>Left Top Y</translation>
        </message>
        <message>
            <source>CodeRegionRightBottomX</source>
            <translation>Right Bottom X</translation>
        </message>
        <message>
            <source>CodeRegionRightBottomY</source>
            <translation>Right Bottom Y</translation>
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
            <translation>Match Criterion</translation>
        </message>
        <message>
            <source>CodeRegionUserNameOutput</source>
            <translation>Output Region Name</translation>
        </message>
        <message>
            <source>CodeRegionExpectedCodeNum</source>
            <translation>Expected Code Count</translation>
        </message>
        <message>
            <source>CodeRegionNoReadString</source>
            <translation>No Read Text</translation>
        </message>
        <message>
            <source>CodeRegionPartialReadString</source>
            <translation>Partial Read Text</translation>
        </message>
        <message>
            <source>CodeRegionOverReadString</source>
            <translation>Over Read Text</translation>
        </message>
        <message>
            <source>CodeRegionGoodReadString</source>
            <translation>Good Read Text</translation>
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
            <translation>About</translation>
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
            <translation>Image Save</translation>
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
            <translation>Image Save</translation>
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
            <translation>NTP</translation>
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
        <name>CGroupConfig</name>
        <message>
            <source>Click to collapse</source>
            <translation>Click to collapse</translation>
        </message>
        <message>
            <source>Click to expand</source>
            <translation>Click to expand</translation>
        </message>
    </context>
    <context>
        <name>CGroupConfigWithGridLayout</name>
        <message>
            <source>CGroupConfig</source>
            <translation>Parameter Group</translation>
        </message>
        <message>
            <source>Click to collapse</source>
            <translation>Click to collapse</translation>
        </message>
        <message>
            <source>Click to expand</source>
            <translation>Click to expand</translation>
        </message>
        <message>
            <source>BarCodeResuleFilterRules</source>
            <translation>Bar code result filter rules</translation>
        </message>
        <message>
            <source>MatrixCodeResuleFilterRules</source>
            <translation>Matrix code result filter rules</translation>
        </message>
    </context>
    <context>
        <name>CommunicationStatusDialog</name>
        <message>
            <source>Communication Status Display</source>
            <translation>Communication Status Display</translation>
        </message>
        <message>
            <source>TCP Communication connection equipments</source>
            <translation>TCP Communication connection equipments</translation>
        </message>
        <message>
            <source>Serial Communication connection equipments</source>
            <translation>Serial Communication connection equipments</translation>
        </message>
        <message>
            <source>PLC Communication connection equipments</source>
            <translation>PLC Communication connection equipments</translation>
        </message>
        <message>
            <source>FTP Communication connection equipments</source>
            <translation>FTP Communication connection equipments</translation>
        </message>
        <message>
            <source>NetBuilding Communication connection equipments</source>
            <translation>NetBuilding Communication connection equipments</translation>
        </message>
    </context>
    <context>
        <name>CBoolControl</name>
        <message>
            <source>False</source>
            <translation>False</translation>
        </message>
        <message>
            <source>True</source>
            <translation>True</translation>
        </message>
    </context>
    <context>
        <name>CConfigBase</name>
        <message>
            <source>Click to collapse</source>
            <translation>Click to collapse</translation>
        </message>
        <message>
            <source>Click to expand</source>
            <translation>Click to expand</translation>
        </message>
    </context>
    <context>
        <name>CConfigGroup</name>
        <message>
            <source>Configure Enable</source>
            <translation>Configure Enable</translation>
        </message>
        <message>
            <source>Switch Enable</source>
            <translation>Switch Enable</translation>
        </message>
    </context>
    <context>
        <name>CConfigShowForm</name>
        <message>
            <source>CConfigShowForm</source>
            <translation>Configuration Overview</translation>
        </message>
        <message>
            <source>Previous</source>
            <translation>Previous</translation>
        </message>
        <message>
            <source>Next</source>
            <translation>Next</translation>
        </message>
    </context>
    <context>
        <name>CConfigManagerForm</name>
        <message>
            <source>CConfigManagerForm</source>
            <translation>Configurations</translation>
        </message>
        <message>
            <source>Saved Running Configuration</source>
            <translation>Saved Running Configuration</translation>
        </message>
        <message>
            <source>Current Setting Configuration</source>
            <translation>Current Setting Configuration</translation>
        </message>
        <message>
            <source>Saving Configuration Parameters</source>
            <translation>Saving Configuration Parameters</translation>
        </message>
        <message>
            <source>Multi Configuration Management</source>
            <translation>Multi Configuration Management</translation>
        </message>
        <message>
            <source>Multiple Configuration Switching Settings</source>
            <translation>Multiple Configuration Switching Settings</translation>
        </message>
    </context>
    <context>
        <name>CConfigSetting</name>
        <message>
            <source>CConfigSetting</source>
            <translation>Multi-configuration</translation>
        </message>
    </context>
    <context>
        <name>CPropertyFeaturesForm</name>
        <message>
            <source>Device Control</source>
            <translation>Device Control</translation>
        </message>
        <message>
            <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Expand&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
            <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Expand&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
        </message>
        <message>
            <source>Reset settings</source>
            <translation>Reset settings</translation>
        </message>
        <message>
            <source>Visibility</source>
            <translation>Visibility</translation>
        </message>
        <message>
            <source>Beginner</source>
            <translation>Beginner</translation>
        </message>
        <message>
            <source>Expert</source>
            <translation>Expert</translation>
        </message>
        <message>
            <source>Guru</source>
            <translation>Guru</translation>
        </message>
        <message>
            <source>False</source>
            <translation>False</translation>
        </message>
        <message>
            <source>True</source>
            <translation>True</translation>
        </message>
        <message>
            <source>please enter valid IP Address</source>
            <translation>please enter valid IP Address</translation>
        </message>
        <message>
            <source>please enter a valid hexadecimal number</source>
            <translation>please enter a valid hexadecimal number</translation>
        </message>
        <message>
            <source>please enter a valid MAC address</source>
            <translation>please enter a valid MAC address</translation>
        </message>
        <message>
            <source>Are you sure to reset?</source>
            <translation>Are you sure to reset?</translation>
        </message>
        <message>
            <source>Reset</source>
            <translation>Reset</translation>
        </message>
        <message>
            <source>Reseting...</source>
            <translation>Reseting...</translation>
        </message>
        <message>
            <source>Reset success!</source>
            <translation>Reset success!</translation>
        </message>
        <message>
            <source>Reset failed!</source>
            <translation>Reset failed!</translation>
        </message>
    </context>
    <context>
        <name>CPropertyForm</name>
        <message>
            <source>CPropertyForm</source>
            <translation>Device Properties</translation>
        </message>
    </context>
    <context>
        <name>ImageSaveInfoDlg</name>
        <message>
            <source>View</source>
            <translation>View</translation>
        </message>
        <message>
            <source>Snapshot finished !</source>
            <translation>Snapshot finished !</translation>
        </message>
        <message>
            <source>Image saving start !</source>
            <translation>Image saving start !</translation>
        </message>
        <message>
            <source>Image saving finished !</source>
            <translation>Image saving finished !</translation>
        </message>
        <message>
            <source>Image saving</source>
            <translation>Image saving</translation>
        </message>
    </context>
    <context>
        <name>ErrHintDlg</name>
        <message>
            <source>ErrHintDlg</source>
            <translation>Error</translation>
        </message>
    </context>
    <context>
        <name>CVideoBackgroundForm</name>
        <message>
            <source>Form</source>
            <translation>Background</translation>
        </message>
        <message>
            <source>GigE driver is not installed.</source>
            <translation>GigE driver is not installed.</translation>
        </message>
        <message>
            <source>ERROR_STREAM_CHANNEL_ERROR</source>
            <translation>Stream channel error</translation>
        </message>
        <message>
            <source>NOT SUPPORTED IMAGE FORMAT</source>
            <translation>NOT SUPPORTED IMAGE FORMAT</translation>
        </message>
        <message>
            <source>Get AcquisitionMode Param failed.</source>
            <translation>Get AcquisitionMode Param failed.</translation>
        </message>
    </context>
    <context>
        <name>CVideoTitleForm</name>
        <message>
            <source>CVideoTitleForm</source>
            <translation>Pane Title</translation>
        </message>
        <message>
            <source>Recv: </source>
            <translation>Recv: </translation>
        </message>
        <message>
            <source>Disp: </source>
            <translation>Disp: </translation>
        </message>
    </context>
    <context>
        <name>CVideoStatusForm</name>
        <message>
            <source>Gray</source>
            <translation>Gray</translation>
        </message>
        <message>
            <source>Zoom</source>
            <translation>Zoom</translation>
        </message>
        <message>
            <source>Display Info</source>
            <translation>Display Info</translation>
        </message>
        <message>
            <source>Cursor Position</source>
            <translation>Cursor Position</translation>
        </message>
        <message>
            <source>Gray Value</source>
            <translation>Gray Value</translation>
        </message>
        <message>
            <source>RGB Value</source>
            <translation>RGB Value</translation>
        </message>
        <message>
            <source>Resolution</source>
            <translation>Resolution</translation>
        </message>
        <message>
            <source>Zoom Level</source>
            <translation>Zoom Level</translation>
        </message>
    </context>
    <context>
        <name>DisplayChunkDataDig</name>
        <message>
            <source>DisplayChunkDataDig</source>
            <translation>Code Data</translation>
        </message>
    </context>
    <context>
        <name>CVideoControlForm</name>
        <message>
            <source>CVideoControlForm</source>
            <translation>Pane Controls</translation>
        </message>
        <message>
            <source>Start Acquisition</source>
            <translation>Start Acquisition</translation>
        </message>
        <message>
            <source>Stop Acquisition</source>
            <translation>Stop Acquisition</translation>
        </message>
        <message>
            <source>Acquisition Mode</source>
            <translation>Acquisition Mode</translation>
        </message>
        <message>
            <source>AcquisitionMode        </source>
            <translation>AcquisitionMode        </translation>
        </message>
        <message>
            <source>Snapshot</source>
            <translation>Snapshot</translation>
        </message>
        <message>
            <source>Record</source>
            <translation>Record</translation>
        </message>
        <message>
            <source>Zoom</source>
            <translation>Zoom</translation>
        </message>
        <message>
            <source>Zoom In</source>
            <translation>Zoom In</translation>
        </message>
        <message>
            <source>Zoom Out</source>
            <translation>Zoom Out</translation>
        </message>
        <message>
            <source>Fit Screen</source>
            <translation>Fit Screen</translation>
        </message>
        <message>
            <source>Original Size</source>
            <translation>Original Size</translation>
        </message>
        <message>
            <source>Center</source>
            <translation>Center</translation>
        </message>
        <message>
            <source>HorizontalFlip</source>
            <translation>Horizontal Flip</translation>
        </message>
        <message>
            <source>VerticalFlip</source>
            <translation>Vertical Flip</translation>
        </message>
        <message>
            <source>ReverseX</source>
            <translation>Reverse X</translation>
        </message>
        <message>
            <source>ReverseY</source>
            <translation>Reverse Y</translation>
        </message>
        <message>
            <source>Lock Rect</source>
            <translation>Lock Rect</translation>
        </message>
        <message>
            <source>Unlock Rect</source>
            <translation>Unlock Rect</translation>
        </message>
        <message>
            <source>Rotate L90</source>
            <translation>Rotate L90</translation>
        </message>
        <message>
            <source>Rotate R90</source>
            <translation>Rotate R90</translation>
        </message>
        <message>
            <source>More</source>
            <translation>More</translation>
        </message>
    </context>
    <context>
        <name>CVideoMoreFuncForm</name>
        <message>
            <source>CVideoMoreFuncForm</source>
            <translation>More Functions</translation>
        </message>
    </context>
    <context>
        <name>CVideoDisplayForm</name>
        <message>
            <source>CVideoDisplayForm</source>
            <translation>Live Image</translation>
        </message>
    </context>
    <context>
        <name>CVideoForm</name>
        <message>
            <source>Form</source>
            <translation>Video Pane</translation>
        </message>
        <message>
            <source>Code: %1
PPM: %3
Coordinates: %2</source>
            <translation>Code: %1
PPM: %3
Coordinates: %2</translation>
        </message>
        <message>
            <source>%1 Images   </source>
            <translation>%1 Images   </translation>
        </message>
        <message>
            <source>%1 FPS   </source>
            <translation>%1 FPS   </translation>
        </message>
        <message>
            <source>%1 FPS, %2 incomplete/s   </source>
            <translation>%1 FPS, %2 incomplete/s   </translation>
        </message>
        <message>
            <source>%1 FPS, no frames   </source>
            <translation>%1 FPS, no frames   </translation>
        </message>
        <message>
            <source>%1 FPS, %2 incomplete/s, %3 lost/s   </source>
            <translation>%1 FPS, %2 incomplete/s, %3 lost/s   </translation>
        </message>
        <message>
            <source>%1 FPS, %2 lost/s   </source>
            <translation>%1 FPS, %2 lost/s   </translation>
        </message>
        <message>
            <source>%1 Mbps   </source>
            <translation>%1 Mbps   </translation>
        </message>
        <message>
            <source>%1 FPS</source>
            <translation>%1 FPS</translation>
        </message>
        <message>
            <source>Please install the device driver.</source>
            <translation>Please install the device driver.</translation>
        </message>
        <message>
            <source>The installed driver version does not match. Please reinstall.</source>
            <translation>The installed driver version does not match. Please reinstall.</translation>
        </message>
        <message>
            <source>Open stream error.</source>
            <translation>Open stream error.</translation>
        </message>
        <message>
            <source>Save as </source>
            <translation>Save as </translation>
        </message>
        <message>
            <source>Snapshot failed !</source>
            <translation>Snapshot failed !</translation>
        </message>
        <message>
            <source>Nothing to record: the image saving settings (System &gt; Image Save) choose no picture folder or no images to save.</source>
            <translation>Nothing to record: the image saving settings (System &gt; Image Save) choose no picture folder or no images to save.</translation>
        </message>
        <message>
            <source>Recording stopped: the disk holding %1 is almost full.</source>
            <translation>Recording stopped: the disk holding %1 is almost full.</translation>
        </message>
        <message>
            <source>Recording stopped: images could not be written to %1.</source>
            <translation>Recording stopped: images could not be written to %1.</translation>
        </message>
    </context>
    <context>
        <name>CMultiVideoForm</name>
        <message>
            <source>Form</source>
            <translation>Video Area</translation>
        </message>
    </context>
    <context>
        <name>CDiscoveryButtonsForm</name>
        <message>
            <source>Force IP</source>
            <translation>Force IP</translation>
        </message>
        <message>
            <source>Connect</source>
            <translation>Connect</translation>
        </message>
        <message>
            <source>Single device config</source>
            <translation>Single device config</translation>
        </message>
        <message>
            <source>Disconnect</source>
            <translation>Disconnect</translation>
        </message>
        <message>
            <source>disconnect the camera first</source>
            <translation>disconnect the camera first</translation>
        </message>
        <message>
            <source>the camera is in use by another program or PC</source>
            <translation>the camera is in use by another program or PC</translation>
        </message>
        <message>
            <source>the camera is connected already</source>
            <translation>the camera is connected already</translation>
        </message>
        <message>
            <source>connect the camera first</source>
            <translation>connect the camera first</translation>
        </message>
        <message>
            <source>%1 (%2)</source>
            <translation>%1 (%2)</translation>
        </message>
    </context>
    <context>
        <name>CDiscoveryIconForm</name>
        <message>
            <source>Configuration status</source>
            <translation>Configuration status</translation>
        </message>
        <message>
            <source>Communication status</source>
            <translation>Communication status</translation>
        </message>
        <message>
            <source>Do you want to change the configuration status?</source>
            <translation>Do you want to change the configuration status?</translation>
        </message>
        <message>
            <source>Failed to change configuration status.</source>
            <translation>Failed to change configuration status.</translation>
        </message>
        <message>
            <source>not known yet</source>
            <translation>not known yet</translation>
        </message>
        <message>
            <source>%1 (%2)</source>
            <translation>%1 (%2)</translation>
        </message>
    </context>
    <context>
        <name>CSetDevUserIDDlg</name>
        <message>
            <source>Set Device UserID</source>
            <translation>Set Device UserID</translation>
        </message>
        <message>
            <source>Device UserID</source>
            <translation>Device UserID</translation>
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
            <source>The length of DeviceUserID can not be longer than %1.</source>
            <translation>The length of DeviceUserID can not be longer than %1.</translation>
        </message>
    </context>
    <context>
        <name>CUnicastDlg</name>
        <message>
            <source>Add Remote Camera</source>
            <translation>Add Remote Camera</translation>
        </message>
        <message>
            <source>Device IP</source>
            <translation>Device IP</translation>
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
            <source>The length of IP can not be longer than %1.</source>
            <translation>The length of IP can not be longer than %1.</translation>
        </message>
        <message>
            <source>Invalid ip!</source>
            <translation>Invalid ip!</translation>
        </message>
    </context>
    <context>
        <name>CCollectDeviceWidget</name>
        <message>
            <source>Create a new device favorite list</source>
            <translation>Create a new device favorite list</translation>
        </message>
        <message>
            <source>Rename</source>
            <translation>Rename</translation>
        </message>
        <message>
            <source>Delete</source>
            <translation>Delete</translation>
        </message>
    </context>
    <context>
        <name>CCollectDeviceDialog</name>
        <message>
            <source>Add device to favorites list</source>
            <translation>Add device to favorites list</translation>
        </message>
        <message>
            <source>Add the selected device to the following list or to the new list</source>
            <translation>Add the selected device to the following list or to the new list</translation>
        </message>
        <message>
            <source>Add   New   Collected   List</source>
            <translation>Add   New   Collected   List</translation>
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
            <source>The name of a favorites list can not be empty.</source>
            <translation>The name of a favorites list can not be empty.</translation>
        </message>
        <message>
            <source>The favorites list "%1" exists already.</source>
            <translation>The favorites list "%1" exists already.</translation>
        </message>
    </context>
    <context>
        <name>CDiscoveryDevicesForm</name>
        <message>
            <source>%1: %2</source>
            <translation>%1: %2</translation>
        </message>
        <message>
            <source>%1 (%2)</source>
            <translation>%1 (%2)</translation>
        </message>
        <message>
            <source> was not connected: another host controls it.</source>
            <translation> was not connected: another host controls it.</translation>
        </message>
        <message>
            <source> was not connected: it does not say whether another host controls it.</source>
            <translation> was not connected: it does not say whether another host controls it.</translation>
        </message>
        <message>
            <source>%1 stopped answering and has been closed.</source>
            <translation>%1 stopped answering and has been closed.</translation>
        </message>
        <message>
            <source>%1 stopped sending images; it still answers.</source>
            <translation>%1 stopped sending images; it still answers.</translation>
        </message>
        <message>
            <source>Interface Info</source>
            <translation>Interface Info</translation>
        </message>
        <message>
            <source>Device Info</source>
            <translation>Device Info</translation>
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
            <translation> Connection failed!</translation>
        </message>
        <message>
            <source>Device Model</source>
            <translation>Device Model</translation>
        </message>
        <message>
            <source>Serial Number</source>
            <translation>Serial Number</translation>
        </message>
        <message>
            <source>MAC Address</source>
            <translation>MAC Address</translation>
        </message>
        <message>
            <source>IP Address</source>
            <translation>IP Address</translation>
        </message>
        <message>
            <source>Device List</source>
            <translation>Device List</translation>
        </message>
        <message>
            <source>Search Device</source>
            <translation>Search Device</translation>
        </message>
        <message>
            <source>Add Remote Camera</source>
            <translation>Add Remote Camera</translation>
        </message>
        <message>
            <source>Sort</source>
            <translation>Sort</translation>
        </message>
        <message>
            <source>refresh</source>
            <translation>refresh</translation>
        </message>
        <message>
            <source>disconnect all devices</source>
            <translation>disconnect all devices</translation>
        </message>
        <message>
            <source>connect all devices</source>
            <translation>connect all devices</translation>
        </message>
        <message>
            <source>Collect</source>
            <translation>Collect</translation>
        </message>
        <message>
            <source>ExportCollect</source>
            <translation>Export favourites</translation>
        </message>
        <message>
            <source>ImportCollect</source>
            <translation>Import favourites</translation>
        </message>
        <message>
            <source>Copy Device Info</source>
            <translation>Copy Device Info</translation>
        </message>
        <message>
            <source>Multi Select</source>
            <translation>Multi Select</translation>
        </message>
        <message>
            <source>All Select</source>
            <translation>All Select</translation>
        </message>
        <message>
            <source>Add remote device fail.</source>
            <translation>Add remote device fail.</translation>
        </message>
        <message>
            <source>Collect Device List</source>
            <translation>Collect Device List</translation>
        </message>
        <message>
            <source>Save as...</source>
            <translation>Save as...</translation>
        </message>
        <message>
            <source>JSON files (*.json)</source>
            <translation>JSON files (*.json)</translation>
        </message>
        <message>
            <source>Select a File</source>
            <translation>Select a File</translation>
        </message>
        <message>
            <source> Device does not exist!</source>
            <translation> Device does not exist!</translation>
        </message>
        <message>
            <source> IP address is invalid!</source>
            <translation> IP address is invalid!</translation>
        </message>
        <message>
            <source>.</source>
            <translation>.</translation>
        </message>
        <message>
            <source>Add Device To Favorites List</source>
            <translation>Add Device To Favorites List</translation>
        </message>
        <message>
            <source>Configuration file operation failed:</source>
            <translation>Configuration file operation failed:</translation>
        </message>
        <message>
            <source>Configuration handle successfully</source>
            <translation>Configuration handle successfully</translation>
        </message>
        <message>
            <source>Connecting cameras...</source>
            <translation>Connecting cameras...</translation>
        </message>
        <message>
            <source>Connection failed. Device does not exist!
</source>
            <translation>Connection failed. Device does not exist!
</translation>
        </message>
        <message>
            <source>Connection failed. U3V Driver is not installed or is not Working.
</source>
            <translation>Connection failed. U3V Driver is not installed or is not Working.
</translation>
        </message>
        <message>
            <source>Connection failed. Device is incompatible with the current USB port!
Please plug in the device into suitable PC USB port!
</source>
            <translation>Connection failed. Device is incompatible with the current USB port!
Please plug in the device into suitable PC USB port!
</translation>
        </message>
        <message>
            <source>Current physical link is not USB3.0. Connection maybe fail!
Are you sure you want to continue?</source>
            <translation>Current physical link is not USB3.0. Connection maybe fail!
Are you sure you want to continue?</translation>
        </message>
        <message>
            <source>Create New Collect List</source>
            <translation>Create New Collect List</translation>
        </message>
        <message>
            <source>Disconnecting cameras...</source>
            <translation>Disconnecting cameras...</translation>
        </message>
        <message>
            <source>Download xml file failed.</source>
            <translation>Download xml file failed.</translation>
        </message>
        <message>
            <source>Driver not installed, do you want to connect camera?</source>
            <translation>Driver not installed, do you want to connect camera?</translation>
        </message>
        <message>
            <source>Export Config</source>
            <translation>Export Config</translation>
        </message>
        <message>
            <source>Export</source>
            <translation>Export</translation>
        </message>
        <message>
            <source>Exporting configuration file, please wait</source>
            <translation>Exporting configuration file, please wait</translation>
        </message>
        <message>
            <source>Failed properties: </source>
            <translation>Failed properties: </translation>
        </message>
        <message>
            <source>Import Config</source>
            <translation>Import Config</translation>
        </message>
        <message>
            <source>Import device properties failed.</source>
            <translation>Import device properties failed.</translation>
        </message>
        <message>
            <source>Import</source>
            <translation>Import</translation>
        </message>
        <message>
            <source>Importing configuration file, please wait</source>
            <translation>Importing configuration file, please wait</translation>
        </message>
        <message>
            <source>Open stream error.</source>
            <translation>Open stream error.</translation>
        </message>
        <message>
            <source>Remove Device From Favorites List</source>
            <translation>Remove Device From Favorites List</translation>
        </message>
        <message>
            <source>Save user set failed:</source>
            <translation>Save user set failed:</translation>
        </message>
        <message>
            <source>The file is larger than %1 MB or holds more than %2 lists or %3 devices.</source>
            <translation>The file is larger than %1 MB or holds more than %2 lists or %3 devices.</translation>
        </message>
        <message>
            <source>Set DeviceUserID</source>
            <translation>Set DeviceUserID</translation>
        </message>
        <message>
            <source>The following device configuration file operation failed: </source>
            <translation>The following device configuration file operation failed: </translation>
        </message>
        <message>
            <source>The following device save user set failed: </source>
            <translation>The following device save user set failed: </translation>
        </message>
        <message>
            <source>The installed driver version does not match. Do you want to connect the camera?</source>
            <translation>The installed driver version does not match. Do you want to connect the camera?</translation>
        </message>
        <message>
            <source>The maximum number of connections has been reached.</source>
            <translation>The maximum number of connections has been reached.</translation>
        </message>
        <message>
            <source>network card has modified! Please close and reopen Tavrin.</source>
            <translation>network card has modified! Please close and reopen Tavrin.</translation>
        </message>
        <message>
            <source>Error</source>
            <translation>Error</translation>
        </message>
        <message>
            <source>Connected</source>
            <translation>Connected</translation>
        </message>
        <message>
            <source>Not connected</source>
            <translation>Not connected</translation>
        </message>
        <message>
            <source>Connected, acquiring images</source>
            <translation>Connected, acquiring images</translation>
        </message>
        <message>
            <source>Warning</source>
            <translation>Warning</translation>
        </message>
        <message>
            <source>Offline</source>
            <translation>Offline</translation>
        </message>
        <message>
            <source>: </source>
            <translation>: </translation>
        </message>
        <message>
            <source>the camera's IP address does not fit the network card. Use Force IP to change it.</source>
            <translation>the camera's IP address does not fit the network card. Use Force IP to change it.</translation>
        </message>
        <message>
            <source>the camera is in use by another program or PC.</source>
            <translation>the camera is in use by another program or PC.</translation>
        </message>
        <message>
            <source>the USB3 camera driver is not installed.</source>
            <translation>the USB3 camera driver is not installed.</translation>
        </message>
        <message>
            <source>the camera is not on a USB 3 port.</source>
            <translation>the camera is not on a USB 3 port.</translation>
        </message>
        <message>
            <source>the camera does not run at USB 3 SuperSpeed.</source>
            <translation>the camera does not run at USB 3 SuperSpeed.</translation>
        </message>
        <message>
            <source>Access Status</source>
            <translation>Access Status</translation>
        </message>
        <message>
            <source>Configuration Valid</source>
            <translation>Configuration Valid</translation>
        </message>
        <message>
            <source>Description</source>
            <translation>Description</translation>
        </message>
        <message>
            <source>Device GUID</source>
            <translation>Device GUID</translation>
        </message>
        <message>
            <source>Device ID</source>
            <translation>Device ID</translation>
        </message>
        <message>
            <source>Driver Installed</source>
            <translation>Driver Installed</translation>
        </message>
        <message>
            <source>Family Name</source>
            <translation>Family Name</translation>
        </message>
        <message>
            <source>Full Speed Support</source>
            <translation>Full Speed Support</translation>
        </message>
        <message>
            <source>Gateway</source>
            <translation>Gateway</translation>
        </message>
        <message>
            <source>GenCP Version</source>
            <translation>GenCP Version</translation>
        </message>
        <message>
            <source>High Speed Support</source>
            <translation>High Speed Support</translation>
        </message>
        <message>
            <source>IP Configuration</source>
            <translation>IP Configuration</translation>
        </message>
        <message>
            <source>Low Speed Support</source>
            <translation>Low Speed Support</translation>
        </message>
        <message>
            <source>MAC</source>
            <translation>MAC</translation>
        </message>
        <message>
            <source>Manufacture</source>
            <translation>Manufacture</translation>
        </message>
        <message>
            <source>Max Power</source>
            <translation>Max Power</translation>
        </message>
        <message>
            <source>Model</source>
            <translation>Model</translation>
        </message>
        <message>
            <source>Port ID</source>
            <translation>Port ID</translation>
        </message>
        <message>
            <source>Protocol Version</source>
            <translation>Protocol Version</translation>
        </message>
        <message>
            <source>Revision</source>
            <translation>Revision</translation>
        </message>
        <message>
            <source>Speed</source>
            <translation>Speed</translation>
        </message>
        <message>
            <source>Subnet Mask</source>
            <translation>Subnet Mask</translation>
        </message>
        <message>
            <source>Subsystem ID</source>
            <translation>Subsystem ID</translation>
        </message>
        <message>
            <source>Super Speed Support</source>
            <translation>Super Speed Support</translation>
        </message>
        <message>
            <source>U3V Serial Number</source>
            <translation>U3V Serial Number</translation>
        </message>
        <message>
            <source>U3V Version</source>
            <translation>U3V Version</translation>
        </message>
        <message>
            <source>User Defined Name</source>
            <translation>User Defined Name</translation>
        </message>
        <message>
            <source>Vendor ID</source>
            <translation>Vendor ID</translation>
        </message>
        <message>
            <source>Vendor Name</source>
            <translation>Vendor Name</translation>
        </message>
        <message>
            <source>Vendor</source>
            <translation>Vendor</translation>
        </message>
        <message>
            <source>Version</source>
            <translation>Version</translation>
        </message>
    </context>
    <context>
        <name>CSetIpThread</name>
        <message>
            <source>Device not found.</source>
            <translation>Device not found.</translation>
        </message>
    </context>
    <context>
        <name>CSetIPDlg</name>
        <message>
            <source>Force IP failed.</source>
            <translation>Force IP failed.</translation>
        </message>
        <message>
            <source>Set IP Address</source>
            <translation>Set IP Address</translation>
        </message>
        <message>
            <source>Interface Info</source>
            <translation>Interface Info</translation>
        </message>
        <message>
            <source>Device Info</source>
            <translation>Device Info</translation>
        </message>
        <message>
            <source>MAC Address</source>
            <translation>MAC Address</translation>
        </message>
        <message>
            <source>IP Address</source>
            <translation>IP Address</translation>
        </message>
        <message>
            <source>Subnet Mask</source>
            <translation>Subnet Mask</translation>
        </message>
        <message>
            <source>Default Gateway</source>
            <translation>Default Gateway</translation>
        </message>
        <message>
            <source>User ID</source>
            <translation>User ID</translation>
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
            <source>Device not found.</source>
            <translation>Device not found.</translation>
        </message>
        <message>
            <source>Not a valid number. Please enter a number between 0 and 255!</source>
            <translation>Not a valid number. Please enter a number between 0 and 255!</translation>
        </message>
        <message>
            <source>IP or Subnet Mask is empty.</source>
            <translation>IP or Subnet Mask is empty.</translation>
        </message>
        <message>
            <source>IP or Subnet Mask or Gateway is out of range of 0-255.</source>
            <translation>IP or Subnet Mask or Gateway is out of range of 0-255.</translation>
        </message>
        <message>
            <source>IP or Gateway in the 224.*.*.* to 255.*.*.* range or 0.*.*.* cannot be assigned to a device.</source>
            <translation>IP or Gateway in the 224.*.*.* to 255.*.*.* range or 0.*.*.* cannot be assigned to a device.</translation>
        </message>
        <message>
            <source>IP addresses 127.*.*.* cannot be assigned to a device.</source>
            <translation>IP addresses 127.*.*.* cannot be assigned to a device.</translation>
        </message>
        <message>
            <source>IP host number can not be all 0.</source>
            <translation>IP host number can not be all 0.</translation>
        </message>
        <message>
            <source>IP host number can not be all 1.</source>
            <translation>IP host number can not be all 1.</translation>
        </message>
        <message>
            <source>Gateway host number can not be all 0.</source>
            <translation>Gateway host number can not be all 0.</translation>
        </message>
        <message>
            <source>Gateway host number can not be all 1.</source>
            <translation>Gateway host number can not be all 1.</translation>
        </message>
        <message>
            <source>Device IP address should differ from Interface IP address.</source>
            <translation>Device IP address should differ from Interface IP address.</translation>
        </message>
        <message>
            <source>The network segment of the device is different from NIC's. Are you sure you want to continue?</source>
            <translation>The network segment of the device is different from NIC's. Are you sure you want to continue?</translation>
        </message>
        <message>
            <source>IP and Default Gateway can not be same.</source>
            <translation>IP and Default Gateway can not be same.</translation>
        </message>
        <message>
            <source>User ID Length Over 16 Limit</source>
            <translation>User ID Length Over 16 Limit</translation>
        </message>
        <message>
            <source>IP address can not be same to other devices.</source>
            <translation>IP address can not be same to other devices.</translation>
        </message>
        <message>
            <source>SetIP</source>
            <translation>Set IP</translation>
        </message>
        <message>
            <source>Setting persistent IP, please wait...</source>
            <translation>Setting persistent IP, please wait...</translation>
        </message>
        <message>
            <source>Set persistent IP failed.</source>
            <translation>Set persistent IP failed.</translation>
        </message>
        <message>
            <source>Set UserID failed.</source>
            <translation>Set UserID failed.</translation>
        </message>
    </context>
    <context>
        <name>ChooseDeviceDialog</name>
        <message>
            <source>Choose Device</source>
            <translation>Choose Device</translation>
        </message>
        <message>
            <source>Please select the device to be configured:</source>
            <translation>Please select the device to be configured:</translation>
        </message>
        <message>
            <source>DeviceName</source>
            <translation>Device Name</translation>
        </message>
        <message>
            <source>DeviceType</source>
            <translation>Device Type</translation>
        </message>
        <message>
            <source>IP</source>
            <translation>IP</translation>
        </message>
        <message>
            <source>Enter configuration</source>
            <translation>Enter configuration</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Cancel</translation>
        </message>
    </context>
    <context>
        <name>CCustomTitleWidget</name>
        <message>
            <source>Form</source>
            <translation>Title Bar</translation>
        </message>
        <message>
            <source>Tool</source>
            <translation>Tool</translation>
        </message>
        <message>
            <source>ReadCode Log</source>
            <translation>ReadCode Log</translation>
        </message>
        <message>
            <source>Config</source>
            <translation>Config</translation>
        </message>
        <message>
            <source>System</source>
            <translation>System</translation>
        </message>
        <message>
            <source>Help</source>
            <translation>Help</translation>
        </message>
        <message>
            <source>Device Config</source>
            <translation>Device Config</translation>
        </message>
        <message>
            <source>Expert</source>
            <translation>Expert</translation>
        </message>
        <message>
            <source>Quick</source>
            <translation>Quick</translation>
        </message>
        <message>
            <source>Exit Setting</source>
            <translation>Exit Setting</translation>
        </message>
        <message>
            <source>Scan
Settings</source>
            <translation>Scan
Settings</translation>
        </message>
        <message>
            <source>Code readi
ng Settings</source>
            <translation>Code reading
Settings</translation>
        </message>
        <message>
            <source>Communicati-
 on Settings</source>
            <translation>Communication
Settings</translation>
        </message>
        <message>
            <source>Trigger
Setting</source>
            <translation>Trigger
Setting</translation>
        </message>
        <message>
            <source>Output
Settings</source>
            <translation>Output
Settings</translation>
        </message>
        <message>
            <source>Config
Management</source>
            <translation>Config
Management</translation>
        </message>
        <message>
            <source>Test mode</source>
            <translation>Test mode</translation>
        </message>
        <message>
            <source>Auto Tune</source>
            <translation>Auto Tune</translation>
        </message>
        <message>
            <source>Min</source>
            <translation>Min</translation>
        </message>
        <message>
            <source>Max</source>
            <translation>Max</translation>
        </message>
        <message>
            <source>Close</source>
            <translation>Close</translation>
        </message>
        <message>
            <source>Normal</source>
            <translation>Normal</translation>
        </message>
        <message>
            <source>Camera Tool</source>
            <translation>Camera Tool</translation>
        </message>
        <message>
            <source>OCR Setting</source>
            <translation>OCR Setting</translation>
        </message>
        <message>
            <source>History Record</source>
            <translation>History Record</translation>
        </message>
        <message>
            <source>Single Detect Time Show Enable</source>
            <translation>Single Detect Time Show Enable</translation>
        </message>
        <message>
            <source>Statistics</source>
            <translation>Statistics</translation>
        </message>
        <message>
            <source>Statistics Partial Success</source>
            <translation>Statistics Partial Success</translation>
        </message>
        <message>
            <source>Statistics Enable</source>
            <translation>Statistics Enable</translation>
        </message>
        <message>
            <source>Statistics Reset</source>
            <translation>Statistics Reset</translation>
        </message>
        <message>
            <source>Time Set</source>
            <translation>Time Set</translation>
        </message>
        <message>
            <source>NTP</source>
            <translation>NTP</translation>
        </message>
        <message>
            <source>NTP Sync Once</source>
            <translation>NTP Sync Once</translation>
        </message>
        <message>
            <source>Connected Auto Time Sync</source>
            <translation>Connected Auto Time Sync</translation>
        </message>
        <message>
            <source>Use Camera Time</source>
            <translation>Use Camera Time</translation>
        </message>
        <message>
            <source>Discover the standard camera</source>
            <translation>Discover the standard camera</translation>
        </message>
        <message>
            <source>Discover the general camera</source>
            <translation>Discover the general camera</translation>
        </message>
        <message>
            <source>Auto reconnect</source>
            <translation>Auto reconnect</translation>
        </message>
        <message>
            <source>Export Config Picture</source>
            <translation>Export Config Picture</translation>
        </message>
        <message>
            <source>Lock</source>
            <translation>Lock</translation>
        </message>
        <message>
            <source>Interface Lock</source>
            <translation>Interface Lock</translation>
        </message>
        <message>
            <source>Config Lock</source>
            <translation>Config Lock</translation>
        </message>
        <message>
            <source>Change Config Password</source>
            <translation>Change Config Password</translation>
        </message>
        <message>
            <source>Image Save</source>
            <translation>Image Save</translation>
        </message>
        <message>
            <source>FTP Mode</source>
            <translation>FTP Mode</translation>
        </message>
        <message>
            <source>TFTP Mode</source>
            <translation>TFTP Mode</translation>
        </message>
        <message>
            <source>SerialPort keyBoard</source>
            <translation>SerialPort keyBoard</translation>
        </message>
        <message>
            <source>Install Driver</source>
            <translation>Install Driver</translation>
        </message>
        <message>
            <source>AutoRun</source>
            <translation>Auto Run</translation>
        </message>
        <message>
            <source>Open</source>
            <translation>Open</translation>
        </message>
        <message>
            <source>language</source>
            <translation>language</translation>
        </message>
        <message>
            <source>Chinese</source>
            <translation>Chinese</translation>
        </message>
        <message>
            <source>English</source>
            <translation>English</translation>
        </message>
        <message>
            <source>Context Help</source>
            <translation>Context Help</translation>
        </message>
        <message>
            <source>About</source>
            <translation>About</translation>
        </message>
        <message>
            <source>Lock the interface?</source>
            <translation>Lock the interface?</translation>
        </message>
        <message>
            <source>Current TriggerType is </source>
            <translation>Current TriggerType is </translation>
        </message>
        <message>
            <source>DeviceVersion isn't support AutoTune !</source>
            <translation>DeviceVersion isn't support AutoTune !</translation>
        </message>
        <message>
            <source>The current configuration has not been saved. Do you want to save it?</source>
            <translation>The current configuration has not been saved. Do you want to save it?</translation>
        </message>
        <message>
            <source>The configuration could not be saved on the camera.</source>
            <translation>The configuration could not be saved on the camera.</translation>
        </message>
        <message>
            <source>Please disconnect the camera before installing it.</source>
            <translation>Please disconnect the camera before installing it.</translation>
        </message>
        <message>
            <source>Please disconnect the camera before operating.</source>
            <translation>Please disconnect the camera before operating.</translation>
        </message>
        <message>
            <source>The driver file does not exist and cannot be installed.</source>
            <translation>The driver file does not exist and cannot be installed.</translation>
        </message>
        <message>
            <source>Failed to install the driver file.</source>
            <translation>Failed to install the driver file.</translation>
        </message>
        <message>
            <source>Installation drive completed</source>
            <translation>Installation drive completed</translation>
        </message>
        <message>
            <source>The uninstallation driver file does not exist and cannot be uninstalled.</source>
            <translation>The uninstallation driver file does not exist and cannot be uninstalled.</translation>
        </message>
        <message>
            <source>Failed to uninstall the driver file.</source>
            <translation>Failed to uninstall the driver file.</translation>
        </message>
        <message>
            <source>Is the latest driver, no need to install</source>
            <translation>Is the latest driver, no need to install</translation>
        </message>
        <message>
            <source>SptrCurDevice is null!</source>
            <translation>SptrCurDevice is null!</translation>
        </message>
        <message>
            <source>The setting could not be written to the configuration file.</source>
            <translation>The setting could not be written to the configuration file.</translation>
        </message>
        <message>
            <source>The camera type list contains characters that cannot be stored.</source>
            <translation>The camera type list contains characters that cannot be stored.</translation>
        </message>
        <message>
            <source>Connect a camera and select it first.</source>
            <translation>Connect a camera and select it first.</translation>
        </message>
        <message>
            <source>The camera does not support automatic tuning.</source>
            <translation>The camera does not support automatic tuning.</translation>
        </message>
    </context>
    <context>
        <name>QHistoryRecord</name>
        <message>
            <source>Form</source>
            <translation>History</translation>
        </message>
        <message>
            <source>Statistics</source>
            <translation>Statistics</translation>
        </message>
        <message>
            <source>History</source>
            <translation>History</translation>
        </message>
        <message>
            <source>Quality</source>
            <translation>Quality</translation>
        </message>
        <message>
            <source>Train Infomation</source>
            <translation>Train Infomation</translation>
        </message>
        <message>
            <source>Output Results</source>
            <translation>Output Results</translation>
        </message>
        <message>
            <source>Clear Statistics</source>
            <translation>Clear Statistics</translation>
        </message>
        <message>
            <source>Clear All Statistics</source>
            <translation>Clear All Statistics</translation>
        </message>
        <message>
            <source>Clear History</source>
            <translation>Clear History</translation>
        </message>
        <message>
            <source>Export</source>
            <translation>Export</translation>
        </message>
        <message>
            <source>ResultFilt</source>
            <translation>Result Filter</translation>
        </message>
        <message>
            <source>Expand</source>
            <translation>Expand</translation>
        </message>
        <message>
            <source>collapse</source>
            <translation>collapse</translation>
        </message>
        <message>
            <source>Quality Paramter</source>
            <translation>Quality Paramter</translation>
        </message>
        <message>
            <source>Score</source>
            <translation>Score</translation>
        </message>
        <message>
            <source>Grade</source>
            <translation>Grade</translation>
        </message>
        <message>
            <source>Total</source>
            <translation>Total</translation>
        </message>
        <message>
            <source>Succeed</source>
            <translation>Succeed</translation>
        </message>
        <message>
            <source>Failed</source>
            <translation>Failed</translation>
        </message>
        <message>
            <source>Rate</source>
            <translation>Rate</translation>
        </message>
        <message>
            <source>NocodeRate</source>
            <translation>No-code Rate</translation>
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
            <translation>Item</translation>
        </message>
        <message>
            <source>Scan Configuration</source>
            <translation>Scan Configuration</translation>
        </message>
        <message>
            <source>Code Reading Configuration</source>
            <translation>Code Reading Configuration</translation>
        </message>
        <message>
            <source>BarCodeProcessControl</source>
            <translation>Bar Code Processing</translation>
        </message>
        <message>
            <source>MatrixCodeProcessControl</source>
            <translation>Matrix Code Processing</translation>
        </message>
        <message>
            <source>Light Configuration</source>
            <translation>Light Configuration</translation>
        </message>
        <message>
            <source>Code Score</source>
            <translation>Code Score</translation>
        </message>
        <message>
            <source>Best Score :</source>
            <translation>Best Score :</translation>
        </message>
        <message>
            <source>Tune Time</source>
            <translation>Tune Time</translation>
        </message>
        <message>
            <source>Time Take</source>
            <translation>Time Take</translation>
        </message>
        <message>
            <source>Code Data</source>
            <translation>Code Data</translation>
        </message>
        <message>
            <source>Output</source>
            <translation>Output</translation>
        </message>
        <message>
            <source>Connect Method</source>
            <translation>Connect Method</translation>
        </message>
        <message>
            <source>Destination</source>
            <translation>Destination</translation>
        </message>
    </context>
    <context>
        <name>CHistoryWidget</name>
        <message>
            <source>All</source>
            <translation>All</translation>
        </message>
        <message>
            <source>Complete</source>
            <translation>Complete</translation>
        </message>
        <message>
            <source>Partial</source>
            <translation>Partial</translation>
        </message>
        <message>
            <source>NoRead</source>
            <translation>No Read</translation>
        </message>
        <message>
            <source>PhaseComplete</source>
            <translation>Phase Complete</translation>
        </message>
        <message>
            <source>PhaseNoRead</source>
            <translation>Phase No Read</translation>
        </message>
        <message>
            <source>PhasePartial</source>
            <translation>Phase Partial</translation>
        </message>
        <message>
            <source>PhaseFail</source>
            <translation>Phase Fail</translation>
        </message>
        <message>
            <source>Statistics Reset</source>
            <translation>Statistics Reset</translation>
        </message>
        <message>
            <source>Trigger Time(ms)</source>
            <translation>Trigger Time(ms)</translation>
        </message>
        <message>
            <source>ReadCode Time(ms)</source>
            <translation>ReadCode Time(ms)</translation>
        </message>
        <message>
            <source>Result State</source>
            <translation>Result State</translation>
        </message>
        <message>
            <source>Recode Type</source>
            <translation>Recode Type</translation>
        </message>
        <message>
            <source>ReadCode Content</source>
            <translation>ReadCode Content</translation>
        </message>
        <message>
            <source>Quality Evaluation</source>
            <translation>Quality Evaluation</translation>
        </message>
        <message>
            <source>Quality Grade</source>
            <translation>Quality Grade</translation>
        </message>
        <message>
            <source>Quality Grade Judgment</source>
            <translation>Quality Grade Judgment</translation>
        </message>
        <message>
            <source>Save File</source>
            <translation>Save File</translation>
        </message>
        <message>
            <source>Failed to export the record file:</source>
            <translation>Failed to export the record file:</translation>
        </message>
        <message>
            <source>Picture</source>
            <translation>Picture</translation>
        </message>
        <message>
            <source>deviceName</source>
            <translation>Device Name</translation>
        </message>
        <message>
            <source>totalNum</source>
            <translation>Total</translation>
        </message>
        <message>
            <source>succeedNum</source>
            <translation>Succeeded</translation>
        </message>
        <message>
            <source>failedNum</source>
            <translation>Failed</translation>
        </message>
        <message>
            <source>succeedRate</source>
            <translation>Success Rate</translation>
        </message>
        <message>
            <source>Do you want to reset the result statistics for all connected device?</source>
            <translation>Do you want to reset the result statistics for all connected device?</translation>
        </message>
        <message>
            <source>Total</source>
            <translation>Total</translation>
        </message>
        <message>
            <source>Decode</source>
            <translation>Decode</translation>
        </message>
        <message>
            <source>SymbolContrast</source>
            <translation>Symbol Contrast</translation>
        </message>
        <message>
            <source>Decodability</source>
            <translation>Decodability</translation>
        </message>
        <message>
            <source>MinimumEdgeContrast</source>
            <translation>Minimum Edge Contrast</translation>
        </message>
        <message>
            <source>Modulation</source>
            <translation>Modulation</translation>
        </message>
        <message>
            <source>MinimumReflectance</source>
            <translation>Minimum Reflectance</translation>
        </message>
        <message>
            <source>Defects</source>
            <translation>Defects</translation>
        </message>
        <message>
            <source>ReflectanceMargin</source>
            <translation>Reflectance Margin</translation>
        </message>
        <message>
            <source>FixedPatternDamage</source>
            <translation>Fixed Pattern Damage</translation>
        </message>
        <message>
            <source>AxialNonuniformity</source>
            <translation>Axial Nonuniformity</translation>
        </message>
        <message>
            <source>GridNonuniformity</source>
            <translation>Grid Nonuniformity</translation>
        </message>
        <message>
            <source>PrintGrowthHorizontal</source>
            <translation>Print Growth Horizontal</translation>
        </message>
        <message>
            <source>PrintGrowthVertical</source>
            <translation>Print Growth Vertical</translation>
        </message>
        <message>
            <source>UnusedErrorCorrection</source>
            <translation>Unused Error Correction</translation>
        </message>
        <message>
            <source>FormatInformationDamage</source>
            <translation>Format Information Damage</translation>
        </message>
        <message>
            <source>VersionInformationDamage</source>
            <translation>Version Information Damage</translation>
        </message>
        <message>
            <source>CellContrast</source>
            <translation>Cell Contrast</translation>
        </message>
        <message>
            <source>CellModulation</source>
            <translation>Cell Modulation</translation>
        </message>
        <message>
            <source>Barcode</source>
            <translation>Barcode</translation>
        </message>
        <message>
            <source>Matrix Code</source>
            <translation>Matrix Code</translation>
        </message>
    </context>
    <context>
        <name>CImageShowDlg</name>
        <message>
            <source>File Directory</source>
            <translation>File Directory</translation>
        </message>
        <message>
            <source>Save Copy</source>
            <translation>Save Copy</translation>
        </message>
        <message>
            <source>Save a copy as</source>
            <translation>Save a copy as</translation>
        </message>
        <message>
            <source>Failed to save a copy of the picture:</source>
            <translation>Failed to save a copy of the picture:</translation>
        </message>
    </context>
    <context>
        <name>LoadImageThread</name>
        <message>
            <source>Input Happen Error</source>
            <translation>Input Happen Error</translation>
        </message>
        <message>
            <source>Input timeout: </source>
            <translation>Input timeout: </translation>
        </message>
        <message>
            <source>Input Image Complete</source>
            <translation>Input Image Complete</translation>
        </message>
        <message>
            <source>Input ended: %1 of %2 pictures fed, %3 not fed.</source>
            <translation>Input ended: %1 of %2 pictures fed, %3 not fed.</translation>
        </message>
        <message>
            <source>%1 more in the image-input record.</source>
            <translation>%1 more in the image-input record.</translation>
        </message>
    </context>
    <context>
        <name>CInputImageFile</name>
        <message>
            <source>Failed to write image file.</source>
            <translation>Failed to write image file.</translation>
        </message>
        <message>
            <source>Error image file format.</source>
            <translation>Error image file format.</translation>
        </message>
        <message>
            <source>Failed to copy file.</source>
            <translation>Failed to copy file.</translation>
        </message>
        <message>
            <source>Image too large: %1 (%2 x %3 pixels, at most %4).</source>
            <translation>Image too large: %1 (%2 x %3 pixels, at most %4).</translation>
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
            <translation>Current Configuration</translation>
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
            <translation>Multi-configuration</translation>
        </message>
        <message>
            <source>MultiConfigPage</source>
            <translation>Multi-configuration</translation>
        </message>
        <message>
            <source>ConfigSave</source>
            <translation>Save configuration</translation>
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
    <context>
        <name>CConfigManagement</name>
        <message>
            <source>Export</source>
            <translation>Export</translation>
        </message>
        <message>
            <source>Import</source>
            <translation>Import</translation>
        </message>
        <message>
            <source>Save Config</source>
            <translation>Save Config</translation>
        </message>
        <message>
            <source>Save config</source>
            <translation>Save config</translation>
        </message>
        <message>
            <source>Restore</source>
            <translation>Restore</translation>
        </message>
        <message>
            <source>Save</source>
            <translation>Save</translation>
        </message>
        <message>
            <source>Restore Default Config</source>
            <translation>Restore Default Config</translation>
        </message>
        <message>
            <source>Restart Device</source>
            <translation>Restart Device</translation>
        </message>
        <message>
            <source>Multi Config Control</source>
            <translation>Multi Config Control</translation>
        </message>
        <message>
            <source>MainSwitchEnable</source>
            <translation>Multi-configuration switch</translation>
        </message>
        <message>
            <source>Multi Config Setting</source>
            <translation>Multi Config Setting</translation>
        </message>
        <message>
            <source>Setting</source>
            <translation>Setting</translation>
        </message>
        <message>
            <source>More user configuration group settings</source>
            <translation>More user configuration group settings</translation>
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
            <source>Are you sure to restore the configuration as factory?</source>
            <translation>Are you sure to restore the configuration as factory?</translation>
        </message>
        <message>
            <source>Are you sure to restore the configuration as enabled configuration?</source>
            <translation>Are you sure to restore the configuration as enabled configuration?</translation>
        </message>
        <message>
            <source>Are you sure to restart the device?</source>
            <translation>Are you sure to restart the device?</translation>
        </message>
        <message>
            <source>Export Config</source>
            <translation>Export Config</translation>
        </message>
        <message>
            <source>Import Config</source>
            <translation>Import Config</translation>
        </message>
        <message>
            <source>Exporting param to File, Please wait...</source>
            <translation>Exporting param to File, Please wait...</translation>
        </message>
        <message>
            <source>Importing param to camera, Please wait...</source>
            <translation>Importing param to camera, Please wait...</translation>
        </message>
        <message>
            <source>Export config failed.</source>
            <translation>Export config failed.</translation>
        </message>
        <message>
            <source>Export config succeed.</source>
            <translation>Export config succeed.</translation>
        </message>
        <message>
            <source>camera is offline</source>
            <translation>camera is offline</translation>
        </message>
        <message>
            <source>open configuration file error</source>
            <translation>open configuration file error</translation>
        </message>
        <message>
            <source>invalid configuration file format</source>
            <translation>invalid configuration file format</translation>
        </message>
        <message>
            <source>unsupported configuration file, camera model does not match</source>
            <translation>unsupported configuration file, camera model does not match</translation>
        </message>
        <message>
            <source>write device value failed</source>
            <translation>write device value failed</translation>
        </message>
        <message>
            <source>configuration file too large or too deeply nested</source>
            <translation>configuration file too large or too deeply nested</translation>
        </message>
        <message>
            <source>unknown error</source>
            <translation>unknown error</translation>
        </message>
        <message>
            <source>Configuration file import failed</source>
            <translation>Configuration file import failed</translation>
        </message>
        <message>
            <source>: </source>
            <translation>: </translation>
        </message>
        <message>
            <source>.</source>
            <translation>.</translation>
        </message>
        <message>
            <source>Failed properties:
</source>
            <translation>Failed properties:
</translation>
        </message>
        <message>
            <source>Configuration file has been successfully imported.</source>
            <translation>Configuration file has been successfully imported.</translation>
        </message>
        <message>
            <source>Do you need to save the current properties?</source>
            <translation>Do you need to save the current properties?</translation>
        </message>
        <message>
            <source>Saving</source>
            <translation>Saving</translation>
        </message>
        <message>
            <source>Saving, please wait...</source>
            <translation>Saving, please wait...</translation>
        </message>
        <message>
            <source>Failed to save data.</source>
            <translation>Failed to save data.</translation>
        </message>
        <message>
            <source>Save data successfully.</source>
            <translation>Save data successfully.</translation>
        </message>
        <message>
            <source>configuration file exceeds a limit of the import</source>
            <translation>configuration file exceeds a limit of the import</translation>
        </message>
        <message numerus="yes">
            <source>%1 (%Ln times)</source>
            <translation>
                <numerusform>%1 (%Ln time)</numerusform>
                <numerusform>%1 (%Ln times)</numerusform>
            </translation>
        </message>
        <message>
            <source>%1 (%2)</source>
            <translation>%1 (%2)</translation>
        </message>
        <message numerus="yes">
            <source>%1 (%2; %Ln times)</source>
            <translation>
                <numerusform>%1 (%2; %Ln time)</numerusform>
                <numerusform>%1 (%2; %Ln times)</numerusform>
            </translation>
        </message>
        <message numerus="yes">
            <source> and %Ln more</source>
            <translation>
                <numerusform> and %Ln more</numerusform>
                <numerusform> and %Ln more</numerusform>
            </translation>
        </message>
    </context>
    <context>
        <name>CConfigModifyForm</name>
        <message>
            <source>CConfigModefyForm</source>
            <translation>Configuration Management</translation>
        </message>
        <message>
            <source>Multi Config Managerment</source>
            <translation>Multi Config Managerment</translation>
        </message>
        <message>
            <source>Config Managerment</source>
            <translation>Config Managerment</translation>
        </message>
        <message>
            <source>Click to collapse</source>
            <translation>Click to collapse</translation>
        </message>
        <message>
            <source>Click to expand</source>
            <translation>Click to expand</translation>
        </message>
        <message>
            <source>Increase new config</source>
            <translation>Increase new config</translation>
        </message>
        <message>
            <source>Increase new config fail.</source>
            <translation>Increase new config fail.</translation>
        </message>
    </context>
    <context>
        <name>CConfigModifyLabel</name>
        <message>
            <source>CConfigModefyLabel</source>
            <translation>Configuration</translation>
        </message>
        <message>
            <source>Save</source>
            <translation>Save</translation>
        </message>
        <message>
            <source>Enable</source>
            <translation>Enable</translation>
        </message>
        <message>
            <source>Enabled</source>
            <translation>Enabled</translation>
        </message>
        <message>
            <source>The enabled config can't delete.</source>
            <translation>The enabled config can't delete.</translation>
        </message>
    </context>
    <context>
        <name>CConfigChangeForm</name>
        <message>
            <source>Multi Configuration Switching Settings</source>
            <translation>Multi Configuration Switching Settings</translation>
        </message>
        <message>
            <source>Multi Config Switch Management</source>
            <translation>Multi Config Switch Management</translation>
        </message>
        <message>
            <source>Click to collapse</source>
            <translation>Click to collapse</translation>
        </message>
        <message>
            <source>Click to expand</source>
            <translation>Click to expand</translation>
        </message>
        <message>
            <source>Multi Config Enable</source>
            <translation>Multi Config Enable</translation>
        </message>
        <message>
            <source>The selected multi configuration group must be greater than 1!</source>
            <translation>The selected multi configuration group must be greater than 1!</translation>
        </message>
        <message>
            <source>Enable switch multi config fail.</source>
            <translation>Enable switch multi config fail.</translation>
        </message>
        <message>
            <source>Do you want to save the current modified multi configuration switching list?</source>
            <translation>Do you want to save the current modified multi configuration switching list?</translation>
        </message>
    </context>
    <context>
        <name>CConfigChangeLabel</name>
        <message>
            <source>Enable:</source>
            <translation>Enable:</translation>
        </message>
        <message>
            <source>Enabled</source>
            <translation>Enabled</translation>
        </message>
        <message>
            <source>Disabled</source>
            <translation>Disabled</translation>
        </message>
    </context>
    <context>
        <name>CMoreConfig</name>
        <message>
            <source>Default startup enable configuration group:</source>
            <translation>Default startup enable configuration group:</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>More user configuration group settings</source>
            <translation>More user configuration group settings</translation>
        </message>
        <message>
            <source>Default startup enables configuration group switching prompt</source>
            <translation>Default startup enables configuration group switching prompt</translation>
        </message>
        <message>
            <source>    Do you want to switch the default startup to enable user configuration groups? The current configuration parameters will be saved to the original configuration group. The new user configuration group parameters will be enabled and set to the configuration group enabled on power. 
</source>
            <translation>    Do you want to switch the default startup to enable user configuration groups? The current configuration parameters will be saved to the original configuration group. The new user configuration group parameters will be enabled and set to the configuration group enabled on power. 
</translation>
        </message>
        <message>
            <source>Set parameter failed!</source>
            <translation>Set parameter failed!</translation>
        </message>
    </context>
    <context>
        <name>CUserCfgSession</name>
        <message>
            <source>load</source>
            <translation>load</translation>
        </message>
        <message>
            <source>save</source>
            <translation>save</translation>
        </message>
        <message>
            <source>Prompt for loading configuration parameters!</source>
            <translation>Prompt for loading configuration parameters!</translation>
        </message>
        <message>
            <source>    Do you want to load the parameters for changing user configuration groups? 
</source>
            <translation>    Do you want to load the parameters for changing user configuration groups? 
</translation>
        </message>
        <message>
            <source>Save configuration prompt!</source>
            <translation>Save configuration prompt!</translation>
        </message>
        <message>
            <source>    Do you want to save the current parameters to the specified user configuration group? 
</source>
            <translation>    Do you want to save the current parameters to the specified user configuration group? 
</translation>
        </message>
    </context>
    <context>
        <name>TFTPDialog</name>
        <message>
            <source>Dialog</source>
            <translation>TFTP Config</translation>
        </message>
        <message>
            <source>TFTP Config</source>
            <translation>TFTP Config</translation>
        </message>
        <message>
            <source>TFTP Server Enabled</source>
            <translation>TFTP Server Enabled</translation>
        </message>
        <message>
            <source>TFTP Enabled</source>
            <translation>TFTP Enabled</translation>
        </message>
        <message>
            <source>Image Url</source>
            <translation>Image Url</translation>
        </message>
        <message>
            <source>Image Name</source>
            <translation>Image Name</translation>
        </message>
        <message>
            <source>Decode Timeout</source>
            <translation>Decode Timeout</translation>
        </message>
        <message>
            <source>camera is not connect!</source>
            <translation>camera is not connect!</translation>
        </message>
        <message>
            <source>TFTP Server is not enable!</source>
            <translation>TFTP Server is not enable!</translation>
        </message>
        <message>
            <source>TFTP property is not enable!</source>
            <translation>TFTP property is not enable!</translation>
        </message>
        <message>
            <source>Camera Stream is not play!</source>
            <translation>Camera Stream is not play!</translation>
        </message>
        <message>
            <source>Open TFTP Server failed!</source>
            <translation>Open TFTP Server failed!</translation>
        </message>
        <message>
            <source>set TFTP ImageSource param failed!</source>
            <translation>set TFTP ImageSource param failed!</translation>
        </message>
        <message>
            <source>set TFTP ImageUrl param failed!</source>
            <translation>set TFTP ImageUrl param failed!</translation>
        </message>
        <message>
            <source>set TFTP ImageURL param failed!</source>
            <translation>set TFTP ImageURL param failed!</translation>
        </message>
        <message>
            <source>set TFTP ImageName param failed!</source>
            <translation>set TFTP ImageName param failed!</translation>
        </message>
        <message>
            <source>Inputing </source>
            <translation>Inputing </translation>
        </message>
        <message>
            <source>Image Files (*.png *.jpg *.jpeg *.bmp);;Binary Files (*.bin);;All Files (*.*)</source>
            <translation>Image Files (*.png *.jpg *.jpeg *.bmp);;Binary Files (*.bin);;All Files (*.*)</translation>
        </message>
    </context>
    <context>
        <name>COcrSetting</name>
        <message>
            <source>OCR Setting</source>
            <translation>OCR Setting</translation>
        </message>
        <message>
            <source>OCR Enabled</source>
            <translation>OCR Enabled</translation>
        </message>
        <message>
            <source>CheckBox</source>
            <translation>Enable</translation>
        </message>
        <message>
            <source>Location</source>
            <translation>Location</translation>
        </message>
        <message>
            <source>Upgrade Status</source>
            <translation>Upgrade Status</translation>
        </message>
        <message>
            <source>Upgrade</source>
            <translation>Upgrade</translation>
        </message>
        <message>
            <source>Cancle</source>
            <translation>Cancle</translation>
        </message>
        <message>
            <source>Import Config</source>
            <translation>Import Config</translation>
        </message>
        <message>
            <source>OCR file is importing</source>
            <translation>OCR file is importing</translation>
        </message>
        <message>
            <source>camera is not connect!</source>
            <translation>camera is not connect!</translation>
        </message>
        <message>
            <source>Please select ocr file!</source>
            <translation>Please select ocr file!</translation>
        </message>
        <message>
            <source>OCR file is not exist!</source>
            <translation>OCR file is not exist!</translation>
        </message>
        <message>
            <source>Open TFTP Server failed!</source>
            <translation>Open TFTP Server failed!</translation>
        </message>
        <message>
            <source>Write OCR Info to camera fail!</source>
            <translation>Write OCR Info to camera fail!</translation>
        </message>
        <message>
            <source>upgrade failed!</source>
            <translation>upgrade failed!</translation>
        </message>
        <message>
            <source>upgrade success!</source>
            <translation>upgrade success!</translation>
        </message>
    </context>
    <context>
        <name>COneKeySetting</name>
        <message>
            <source>Auto Tune</source>
            <translation>Auto Tune</translation>
        </message>
        <message>
            <source>Do you want to perform OneKeySetting Operation ?</source>
            <translation>Do you want to perform OneKeySetting Operation ?</translation>
        </message>
        <message>
            <source>Advanced</source>
            <translation>Advanced</translation>
        </message>
        <message>
            <source>General</source>
            <translation>General</translation>
        </message>
        <message>
            <source>CodeTraining</source>
            <translation>Code Training</translation>
        </message>
        <message>
            <source>LightTraining</source>
            <translation>Light Training</translation>
        </message>
        <message>
            <source>CodeTrainEnable</source>
            <translation>Code Train Enable</translation>
        </message>
        <message>
            <source>Setting</source>
            <translation>Setting</translation>
        </message>
        <message>
            <source>AutoFocusEnable</source>
            <translation>Auto Focus Enable</translation>
        </message>
        <message>
            <source>AutoLightEnable</source>
            <translation>Auto Light Enable</translation>
        </message>
        <message>
            <source>TrainingSetting</source>
            <translation>Training Setting</translation>
        </message>
        <message>
            <source>TrainingMode</source>
            <translation>Training Mode</translation>
        </message>
        <message>
            <source>Standard</source>
            <translation>Standard</translation>
        </message>
        <message>
            <source>Complex</source>
            <translation>Complex</translation>
        </message>
        <message>
            <source>AutoImgPreProcEnable</source>
            <translation>Auto Image Preprocessing</translation>
        </message>
        <message>
            <source>BarCodeNumb</source>
            <translation>Bar Code Count</translation>
        </message>
        <message>
            <source>MatrixCodeNumb</source>
            <translation>Matrix Code Count</translation>
        </message>
        <message>
            <source>AutoLightStrategy</source>
            <translation>Auto Light Strategy</translation>
        </message>
        <message>
            <source>ExposureFirst</source>
            <translation>Exposure First</translation>
        </message>
        <message>
            <source>GainFirst</source>
            <translation>Gain First</translation>
        </message>
        <message>
            <source>TuneMode</source>
            <translation>Tune Mode</translation>
        </message>
        <message>
            <source>Static</source>
            <translation>Static</translation>
        </message>
        <message>
            <source>Dynamic</source>
            <translation>Dynamic</translation>
        </message>
        <message>
            <source>LineSpeed</source>
            <translation>Line Speed</translation>
        </message>
        <message>
            <source>CodeResolution</source>
            <translation>Code Resolution</translation>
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
            <source>Please connect camera!</source>
            <translation>Please connect camera!</translation>
        </message>
        <message>
            <source>Device is invalid,autoTune fail,please try again</source>
            <translation>Device is invalid,autoTune fail,please try again</translation>
        </message>
        <message>
            <source>Please ensure BarCodeNumb and MatrixCodeNumb are not 0!</source>
            <translation>Please ensure BarCodeNumb and MatrixCodeNumb are not 0!</translation>
        </message>
        <message>
            <source>get AutoImgPreProcEnable parm failed!</source>
            <translation>get AutoImgPreProcEnable parm failed!</translation>
        </message>
        <message>
            <source>get BarCodeNumb parm failed!</source>
            <translation>get BarCodeNumb parm failed!</translation>
        </message>
        <message>
            <source>get MatrixCodeNumb parm failed!</source>
            <translation>get MatrixCodeNumb parm failed!</translation>
        </message>
        <message>
            <source>get AutoLightEnable parm failed!</source>
            <translation>get AutoLightEnable parm failed!</translation>
        </message>
        <message>
            <source>get AutoLightStrategy parm failed!</source>
            <translation>get AutoLightStrategy parm failed!</translation>
        </message>
        <message>
            <source>get TuneMode parm failed!</source>
            <translation>get TuneMode parm failed!</translation>
        </message>
        <message>
            <source>get LineSpeed parm failed!</source>
            <translation>get LineSpeed parm failed!</translation>
        </message>
        <message>
            <source>get CodeResolution parm failed!</source>
            <translation>get CodeResolution parm failed!</translation>
        </message>
        <message>
            <source>get TrainingMode parm failed!</source>
            <translation>get TrainingMode parm failed!</translation>
        </message>
        <message>
            <source>get AutoFocusEnable parm failed!</source>
            <translation>get AutoFocusEnable parm failed!</translation>
        </message>
        <message>
            <source>Set AutoImgPreProcEnable parm failed!</source>
            <translation>Set AutoImgPreProcEnable parm failed!</translation>
        </message>
        <message>
            <source>Set BarCodeNumb parm failed!</source>
            <translation>Set BarCodeNumb parm failed!</translation>
        </message>
        <message>
            <source>Set MatrixCodeNumb parm failed!</source>
            <translation>Set MatrixCodeNumb parm failed!</translation>
        </message>
        <message>
            <source>Set AutoLightEnable parm failed!</source>
            <translation>Set AutoLightEnable parm failed!</translation>
        </message>
        <message>
            <source>Set AutoLightStrategy failed!</source>
            <translation>Set AutoLightStrategy failed!</translation>
        </message>
        <message>
            <source>Set TuneMode failed!</source>
            <translation>Set TuneMode failed!</translation>
        </message>
        <message>
            <source>Set LineSpeed failed!</source>
            <translation>Set LineSpeed failed!</translation>
        </message>
        <message>
            <source>Set CodeResolution failed!</source>
            <translation>Set CodeResolution failed!</translation>
        </message>
        <message>
            <source>Set TrainingMode failed!</source>
            <translation>Set TrainingMode failed!</translation>
        </message>
        <message>
            <source>Set AutoFocusEnable parm failed!</source>
            <translation>Set AutoFocusEnable parm failed!</translation>
        </message>
    </context>
    <context>
        <name>CAlgorithmSettings</name>
        <message>
            <source>Common Configuration</source>
            <translation>Common Configuration</translation>
        </message>
        <message>
            <source>Senior Configuration</source>
            <translation>Senior Configuration</translation>
        </message>
        <message>
            <source>ReadCode Train</source>
            <translation>ReadCode Train</translation>
        </message>
        <message>
            <source>Add ReadCode Train</source>
            <translation>Add ReadCode Train</translation>
        </message>
        <message>
            <source>ROI Type</source>
            <translation>ROI Type</translation>
        </message>
        <message>
            <source>ROI Draw</source>
            <translation>ROI Draw</translation>
        </message>
        <message>
            <source>ROI Reset</source>
            <translation>ROI Reset</translation>
        </message>
        <message>
            <source>Area ROI</source>
            <translation>Area ROI</translation>
        </message>
        <message>
            <source>AreaROI Draw</source>
            <translation>AreaROI Draw</translation>
        </message>
        <message>
            <source>BarCodeROI</source>
            <translation>Bar Code ROI</translation>
        </message>
        <message>
            <source>MatrixCodeROI</source>
            <translation>Matrix Code ROI</translation>
        </message>
        <message>
            <source>VisionROI</source>
            <translation>Vision ROI</translation>
        </message>
        <message>
            <source>ExposureROI</source>
            <translation>Exposure ROI</translation>
        </message>
        <message>
            <source>FocusROI</source>
            <translation>Focus ROI</translation>
        </message>
        <message>
            <source>Unsupported trigger type, please switch the trigger type to FreeRun.</source>
            <translation>Unsupported trigger type, please switch the trigger type to FreeRun.</translation>
        </message>
        <message>
            <source>Failed to get camera image.</source>
            <translation>Failed to get camera image.</translation>
        </message>
        <message>
            <source>Failed to get camera image size.</source>
            <translation>Failed to get camera image size.</translation>
        </message>
        <message>
            <source>The project is not running and the camera image cannot be obtained.</source>
            <translation>The project is not running and the camera image cannot be obtained.</translation>
        </message>
        <message>
            <source>Get camera image timeout.</source>
            <translation>Get camera image timeout.</translation>
        </message>
    </context>
    <context>
        <name>CAlgorithmDetailedSetting</name>
        <message>
            <source>CodeRegionMatchEnable</source>
            <translation>Code Region Match</translation>
        </message>
        <message>
            <source>Multi regions ROI code</source>
            <translation>Multi regions ROI code</translation>
        </message>
        <message>
            <source>ROI read code</source>
            <translation>ROI read code</translation>
        </message>
        <message>
            <source>Area ROI</source>
            <translation>Area ROI</translation>
        </message>
        <message>
            <source>Unsupported trigger type, please switch the trigger type to FreeRun.</source>
            <translation>Unsupported trigger type, please switch the trigger type to FreeRun.</translation>
        </message>
        <message>
            <source>Failed to get camera image.</source>
            <translation>Failed to get camera image.</translation>
        </message>
        <message>
            <source>Failed to get camera image size.</source>
            <translation>Failed to get camera image size.</translation>
        </message>
    </context>
    <context>
        <name>CAlgorithmAreaWidget</name>
        <message>
            <source>Assign Code Reading Area</source>
            <translation>Assign Code Reading Area</translation>
        </message>
        <message>
            <source>VisionROI</source>
            <translation>Vision ROI</translation>
        </message>
        <message>
            <source>Assign BarCode Reading Area</source>
            <translation>Assign BarCode Reading Area</translation>
        </message>
        <message>
            <source>BarCodeROI</source>
            <translation>Bar Code ROI</translation>
        </message>
        <message>
            <source>Assign MatrixCode Reading Area</source>
            <translation>Assign MatrixCode Reading Area</translation>
        </message>
        <message>
            <source>MatrixCodeROI</source>
            <translation>Matrix Code ROI</translation>
        </message>
    </context>
    <context>
        <name>CImageSettings</name>
        <message>
            <source>Common Configuration</source>
            <translation>Common Configuration</translation>
        </message>
        <message>
            <source>Senior Configuration</source>
            <translation>Senior Configuration</translation>
        </message>
    </context>
    <context>
        <name>CImageCommonSetting</name>
        <message>
            <source>Auto Focus</source>
            <translation>Auto Focus</translation>
        </message>
        <message>
            <source>Auto Brightness</source>
            <translation>Auto Brightness</translation>
        </message>
        <message>
            <source>Assign AutoLight ROI</source>
            <translation>Assign AutoLight ROI</translation>
        </message>
        <message>
            <source>Draw AutoLight ROI</source>
            <translation>Draw AutoLight ROI</translation>
        </message>
        <message>
            <source>Assign AutoFocus ROI</source>
            <translation>Assign AutoFocus ROI</translation>
        </message>
        <message>
            <source>Draw AutoFocus ROI</source>
            <translation>Draw AutoFocus ROI</translation>
        </message>
        <message>
            <source>Unsupported trigger type, please switch the trigger type to FreeRun.</source>
            <translation>Unsupported trigger type, please switch the trigger type to FreeRun.</translation>
        </message>
        <message>
            <source>Failed to get camera image.</source>
            <translation>Failed to get camera image.</translation>
        </message>
        <message>
            <source>Failed to get camera image size.</source>
            <translation>Failed to get camera image size.</translation>
        </message>
        <message>
            <source>The project is not running and the camera image cannot be obtained.</source>
            <translation>The project is not running and the camera image cannot be obtained.</translation>
        </message>
        <message>
            <source>Get camera image timeout.</source>
            <translation>Get camera image timeout.</translation>
        </message>
    </context>
    <context>
        <name>CImageDetailedSetting</name>
        <message>
            <source>Due to image size modification.
ROI related configurations have been automatically adjusted.</source>
            <translation>Due to image size modification.
ROI related configurations have been automatically adjusted.</translation>
        </message>
    </context>
    <context>
        <name>CTuneLogForm</name>
        <message>
            <source>Trigger Input</source>
            <translation>Trigger Input</translation>
        </message>
        <message>
            <source>Camera Log</source>
            <translation>Camera Log</translation>
        </message>
        <message>
            <source>Time</source>
            <translation>Time</translation>
        </message>
        <message>
            <source>Mode</source>
            <translation>Mode</translation>
        </message>
        <message>
            <source>Format</source>
            <translation>Format</translation>
        </message>
        <message>
            <source>State</source>
            <translation>State</translation>
        </message>
        <message>
            <source>Result Output</source>
            <translation>Result Output</translation>
        </message>
        <message>
            <source>Read Code </source>
            <translation>Read Code </translation>
        </message>
    </context>
    <context>
        <name>CImgAlgSettings</name>
        <message>
            <source>One key Setting</source>
            <translation>One key Setting</translation>
        </message>
        <message>
            <source>Auto Brightness</source>
            <translation>Auto Brightness</translation>
        </message>
        <message>
            <source>One Focus Setting</source>
            <translation>One Focus Setting</translation>
        </message>
        <message>
            <source>ReadCode Train</source>
            <translation>ReadCode Train</translation>
        </message>
    </context>
    <context>
        <name>CAutoSetting</name>
        <message>
            <source>AdvancedConfig</source>
            <translation>Advanced Configuration</translation>
        </message>
        <message>
            <source>Begin AutoTune</source>
            <translation>Begin AutoTune</translation>
        </message>
        <message>
            <source>Begin MutilCodeTune</source>
            <translation>Begin MutilCodeTune</translation>
        </message>
        <message>
            <source>Start Configuration</source>
            <translation>Start Configuration</translation>
        </message>
        <message>
            <source>No stream available, please start streaming.</source>
            <translation>No stream available, please start streaming.</translation>
        </message>
        <message>
            <source>Failed to get camera image.</source>
            <translation>Failed to get camera image.</translation>
        </message>
        <message>
            <source>Failed to get camera image size.</source>
            <translation>Failed to get camera image size.</translation>
        </message>
        <message>
            <source>Designated area training</source>
            <translation>Designated area training</translation>
        </message>
    </context>
    <context>
        <name>CCommunicationSettings</name>
        <message>
            <source>Form</source>
            <translation>Communication Settings</translation>
        </message>
        <message>
            <source>EthernetTCommunication</source>
            <translation>Ethernet Communication</translation>
        </message>
        <message>
            <source>SerialCommunication</source>
            <translation>Serial Communication</translation>
        </message>
        <message>
            <source>PLCCommunication</source>
            <translation>PLC Communication</translation>
        </message>
        <message>
            <source>FTPCommunication</source>
            <translation>FTP Communication</translation>
        </message>
        <message>
            <source>NetBuildingCommunication</source>
            <translation>Networking</translation>
        </message>
    </context>
    <context>
        <name>FtpDialog</name>
        <message>
            <source>Dialog</source>
            <translation>FTP MODE</translation>
        </message>
        <message>
            <source>FTP MODE</source>
            <translation>FTP MODE</translation>
        </message>
        <message>
            <source>UserName</source>
            <translation>User Name</translation>
        </message>
        <message>
            <source>Password</source>
            <translation>Password</translation>
        </message>
        <message>
            <source>Root Dir</source>
            <translation>Root Dir</translation>
        </message>
        <message>
            <source>FTP Port</source>
            <translation>FTP Port</translation>
        </message>
        <message>
            <source>FTP Status</source>
            <translation>FTP Status</translation>
        </message>
        <message>
            <source>Close</source>
            <translation>Close</translation>
        </message>
        <message>
            <source>Restart</source>
            <translation>Restart</translation>
        </message>
        <message>
            <source>Show password</source>
            <translation>Show password</translation>
        </message>
        <message>
            <source>Choose the root folder</source>
            <translation>Choose the root folder</translation>
        </message>
        <message>
            <source>password or userName is invalid.</source>
            <translation>password or userName is invalid.</translation>
        </message>
        <message>
            <source>Root Dir is Empty.</source>
            <translation>Root Dir is Empty.</translation>
        </message>
        <message>
            <source>UserName is Empty.</source>
            <translation>UserName is Empty.</translation>
        </message>
        <message>
            <source>Password is Empty.</source>
            <translation>Password is Empty.</translation>
        </message>
        <message>
            <source>The FTP settings cannot be saved to %1.</source>
            <translation>The FTP settings cannot be saved to %1.</translation>
        </message>
        <message>
            <source>Open FTP Server Successful</source>
            <translation>Open FTP Server Successful</translation>
        </message>
        <message>
            <source>Open FTP Server Failed</source>
            <translation>Open FTP Server Failed</translation>
        </message>
        <message>
            <source>FTP service is closed!</source>
            <translation>FTP service is closed!</translation>
        </message>
        <message>
            <source>Close  FTP server succeed!</source>
            <translation>Close  FTP server succeed!</translation>
        </message>
        <message>
            <source>Close FTP server failed!</source>
            <translation>Close FTP server failed!</translation>
        </message>
        <message>
            <source>FTP Server</source>
            <translation>FTP Server</translation>
        </message>
        <message>
            <source>Starting the FTP server, please wait...</source>
            <translation>Starting the FTP server, please wait...</translation>
        </message>
        <message>
            <source>Stopping the FTP server, please wait...</source>
            <translation>Stopping the FTP server, please wait...</translation>
        </message>
        <message>
            <source>No permission to open port %1: ports below 1024 need root rights. Run Tavrin as root, or have the administrator give the FTP server program the right to open them.</source>
            <translation>No permission to open port %1: ports below 1024 need root rights. Run Tavrin as root, or have the administrator give the FTP server program the right to open them.</translation>
        </message>
        <message>
            <source>Port %1 is already in use by another program.</source>
            <translation>Port %1 is already in use by another program.</translation>
        </message>
        <message>
            <source>The FTP server stopped: %1</source>
            <translation>The FTP server stopped: %1</translation>
        </message>
        <message>
            <source>The FTP server stopped without a message.</source>
            <translation>The FTP server stopped without a message.</translation>
        </message>
        <message>
            <source>The FTP server program %1 is missing.</source>
            <translation>The FTP server program %1 is missing.</translation>
        </message>
        <message>
            <source>The FTP server program %1 cannot be started.</source>
            <translation>The FTP server program %1 cannot be started.</translation>
        </message>
        <message>
            <source>The FTP server did not answer on port %1 within %2 s.</source>
            <translation>The FTP server did not answer on port %1 within %2 s.</translation>
        </message>
    </context>
    <context>
        <name>CVideoManagerForm</name>
        <message>
            <source>Form</source>
            <translation>Video Area</translation>
        </message>
        <message>
            <source>Analog Trigger</source>
            <translation>Analog Trigger</translation>
        </message>
        <message>
            <source>Single device config</source>
            <translation>Single device config</translation>
        </message>
        <message>
            <source>Multi device config</source>
            <translation>Multi device config</translation>
        </message>
        <message>
            <source>Display</source>
            <translation>Display</translation>
        </message>
        <message>
            <source>Bayer Demosaicing Algorithm</source>
            <translation>Bayer Demosaicing Algorithm</translation>
        </message>
        <message>
            <source>Disabled</source>
            <translation>Disabled</translation>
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
            <translation>Nearest Neighbor</translation>
        </message>
        <message>
            <source>Bilinear</source>
            <translation>Bilinear</translation>
        </message>
        <message>
            <source>Edge Sensing</source>
            <translation>Edge Sensing</translation>
        </message>
        <message>
            <source>Display Chunk Data</source>
            <translation>Display Chunk Data</translation>
        </message>
        <message>
            <source>Display Text Data</source>
            <translation>Display Text Data</translation>
        </message>
        <message>
            <source>Display Crosshair</source>
            <translation>Display Crosshair</translation>
        </message>
        <message>
            <source>Set Crosshair Color</source>
            <translation>Set Crosshair Color</translation>
        </message>
        <message>
            <source>Image Tool</source>
            <translation>Image Tool</translation>
        </message>
        <message>
            <source>Display Setup</source>
            <translation>Display Setup</translation>
        </message>
        <message>
            <source>Full Screen</source>
            <translation>Full Screen</translation>
        </message>
        <message>
            <source>Exit Full Screen</source>
            <translation>Exit Full Screen</translation>
        </message>
        <message>
            <source>Begin RealStream</source>
            <translation>Begin RealStream</translation>
        </message>
        <message>
            <source>Exit RealStream</source>
            <translation>Exit RealStream</translation>
        </message>
        <message>
            <source>Trigger Once</source>
            <translation>Trigger Once</translation>
        </message>
        <message>
            <source>Start Acquisition</source>
            <translation>Start Acquisition</translation>
        </message>
        <message>
            <source>Stop Acquisition</source>
            <translation>Stop Acquisition</translation>
        </message>
        <message>
            <source>Snapshot</source>
            <translation>Snapshot</translation>
        </message>
        <message>
            <source>Record</source>
            <translation>Record</translation>
        </message>
        <message>
            <source>ReverseX</source>
            <translation>Reverse X</translation>
        </message>
        <message>
            <source>ReverseY</source>
            <translation>Reverse Y</translation>
        </message>
        <message>
            <source>Zoom In</source>
            <translation>Zoom In</translation>
        </message>
        <message>
            <source>Zoom Out</source>
            <translation>Zoom Out</translation>
        </message>
        <message>
            <source>Fit Screen</source>
            <translation>Fit Screen</translation>
        </message>
        <message>
            <source>Original Size</source>
            <translation>Original Size</translation>
        </message>
        <message>
            <source>Center</source>
            <translation>Center</translation>
        </message>
        <message>
            <source>Lock Rect</source>
            <translation>Lock Rect</translation>
        </message>
        <message>
            <source>Unlock Rect</source>
            <translation>Unlock Rect</translation>
        </message>
        <message>
            <source>1-Window</source>
            <translation>1-Window</translation>
        </message>
        <message>
            <source>2-Window</source>
            <translation>2-Window</translation>
        </message>
        <message>
            <source>4-Window</source>
            <translation>4-Window</translation>
        </message>
        <message>
            <source>9-Window</source>
            <translation>9-Window</translation>
        </message>
        <message>
            <source>16-Window</source>
            <translation>16-Window</translation>
        </message>
        <message>
            <source>Save Config failed.</source>
            <translation>Save Config failed.</translation>
        </message>
        <message>
            <source>Please connect the device or select the connected device!</source>
            <translation>Please connect the device or select the connected device!</translation>
        </message>
    </context>
    <context>
        <name>readCodeLogDialog</name>
        <message>
            <source>ReadCodeLog</source>
            <translation>ReadCode Log</translation>
        </message>
        <message>
            <source>ReadCode Log</source>
            <translation>ReadCode Log</translation>
        </message>
        <message>
            <source>Export</source>
            <translation>Export</translation>
        </message>
        <message>
            <source>Refresh</source>
            <translation>Refresh</translation>
        </message>
        <message>
            <source>Create Time(s)</source>
            <translation>Create Time(s)</translation>
        </message>
        <message>
            <source>File Length</source>
            <translation>File Length</translation>
        </message>
        <message>
            <source>File Name</source>
            <translation>File Name</translation>
        </message>
        <message>
            <source>Reading the camera's log list...</source>
            <translation>Reading the camera's log list...</translation>
        </message>
        <message>
            <source>Read camera Log List failed!</source>
            <translation>Read camera Log List failed!</translation>
        </message>
        <message>
            <source>Export camera Log</source>
            <translation>Export camera Log</translation>
        </message>
        <message>
            <source>failed!</source>
            <translation>failed!</translation>
        </message>
        <message>
            <source>Reading the camera's log...</source>
            <translation>Reading the camera's log...</translation>
        </message>
        <message>
            <source>The camera log %1 is empty.</source>
            <translation>The camera log %1 is empty.</translation>
        </message>
        <message>
            <source>Cannot write %1.</source>
            <translation>Cannot write %1.</translation>
        </message>
        <message>
            <source>please choose export Log!</source>
            <translation>please choose export Log!</translation>
        </message>
        <message>
            <source>Save File</source>
            <translation>Save File</translation>
        </message>
        <message>
            <source>Log Files (*.Log)</source>
            <translation>Log Files (*.Log)</translation>
        </message>
    </context>
    <context>
        <name>CCentralWidget</name>
        <message>
            <source>Form</source>
            <translation>Settings</translation>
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
            <translation>Training</translation>
        </message>
        <message>
            <source>Training Prompt</source>
            <translation>Training Prompt</translation>
        </message>
        <message>
            <source>Prompt</source>
            <translation>Prompt</translation>
        </message>
        <message>
            <source>Multiconfig Select</source>
            <translation>Multiconfig Select</translation>
        </message>
        <message>
            <source>JoinInfo</source>
            <translation>JoinInfo</translation>
        </message>
        <message>
            <source>Join</source>
            <translation>Join</translation>
        </message>
        <message>
            <source>NoJoin</source>
            <translation>NoJoin</translation>
        </message>
        <message>
            <source>MainSwitchEnable</source>
            <translation>Multi-configuration switch</translation>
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
            <source>Save</source>
            <translation>Save</translation>
        </message>
        <message>
            <source> camera connect fail</source>
            <translation> camera connect fail</translation>
        </message>
        <message>
            <source> start command execution fails!</source>
            <translation> start command execution fails!</translation>
        </message>
        <message>
            <source>  command is executing!</source>
            <translation>  command is executing!</translation>
        </message>
        <message>
            <source> wait command execution fails!</source>
            <translation> wait command execution fails!</translation>
        </message>
        <message>
            <source> command completes execution!</source>
            <translation> command completes execution!</translation>
        </message>
        <message>
            <source> training save fail</source>
            <translation> training save fail</translation>
        </message>
        <message>
            <source> training cancel success</source>
            <translation> training cancel success</translation>
        </message>
        <message>
            <source> training cancel fail</source>
            <translation> training cancel fail</translation>
        </message>
        <message>
            <source>Train Success!</source>
            <translation>Train Success!</translation>
        </message>
        <message>
            <source>Train Fail, Light is not Reasonable</source>
            <translation>Train Fail, Light is not Reasonable</translation>
        </message>
        <message>
            <source>Train Fail, Please set ROI Area</source>
            <translation>Train Fail, Please set ROI Area</translation>
        </message>
        <message>
            <source>Train Fail</source>
            <translation>Train Fail</translation>
        </message>
        <message>
            <source>Train Fail, Please use complex mode</source>
            <translation>Train Fail, Please use complex mode</translation>
        </message>
    </context>
    <context>
        <name>CUndisplayCharKeyDlg</name>
        <message>
            <source>Special Characters</source>
            <translation>Special Characters</translation>
        </message>
    </context>
    <context>
        <name>TftpServer</name>
        <message>
            <source>TFTP Server</source>
            <translation>TFTP Server</translation>
        </message>
        <message>
            <source>Opening the TFTP server, please wait...</source>
            <translation>Opening the TFTP server, please wait...</translation>
        </message>
        <message>
            <source>No permission to open the TFTP port: ports below 1024 need root rights. Run Tavrin as root, or have the administrator install Tavrin's TFTP port helper.</source>
            <translation>No permission to open the TFTP port: ports below 1024 need root rights. Run Tavrin as root, or have the administrator install Tavrin's TFTP port helper.</translation>
        </message>
        <message>
            <source>The TFTP port is already in use by another program. Close that program (another TFTP server, for one), then try again.</source>
            <translation>The TFTP port is already in use by another program. Close that program (another TFTP server, for one), then try again.</translation>
        </message>
        <message>
            <source>The address %1 is not one of this PC's.</source>
            <translation>The address %1 is not one of this PC's.</translation>
        </message>
        <message>
            <source>The reader's IP address is unknown, so the server cannot be limited to it.</source>
            <translation>The reader's IP address is unknown, so the server cannot be limited to it.</translation>
        </message>
        <message>
            <source>The PC address facing the reader is unknown.</source>
            <translation>The PC address facing the reader is unknown.</translation>
        </message>
    </context>
    <context>
        <name>TimeService</name>
        <message>
            <source>chronyd did not stay up (no process in %1)</source>
            <translation>chronyd did not stay up (no process in %1)</translation>
        </message>
        <message>
            <source>chronyd (process %1) did not stop</source>
            <translation>chronyd (process %1) did not stop</translation>
        </message>
        <message>
            <source>The time service chrony is not installed on this PC. Install the package chrony, then try again.</source>
            <translation>The time service chrony is not installed on this PC. Install the package chrony, then try again.</translation>
        </message>
        <message>
            <source>Changing the PC's time service needs root rights. Run Tavrin as root, or install pkexec so that Tavrin can ask for the password.</source>
            <translation>Changing the PC's time service needs root rights. Run Tavrin as root, or install pkexec so that Tavrin can ask for the password.</translation>
        </message>
        <message>
            <source>Root rights were not granted, so nothing was changed. Try again and give the password.</source>
            <translation>Root rights were not granted, so nothing was changed. Try again and give the password.</translation>
        </message>
        <message>
            <source>The NTP server settings could not be stored.</source>
            <translation>The NTP server settings could not be stored.</translation>
        </message>
        <message>
            <source>The time service failed.</source>
            <translation>The time service failed.</translation>
        </message>
        <message>
            <source>The NTP server settings could not be stored. Check that this file can be written:</source>
            <translation>The NTP server settings could not be stored. Check that this file can be written:</translation>
        </message>
        <message>
            <source>The time service failed. Its message:</source>
            <translation>The time service failed. Its message:</translation>
        </message>
    </context>
    <context>
        <name>CCommonMessageBox</name>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Yes</source>
            <translation>Yes</translation>
        </message>
        <message>
            <source>No</source>
            <translation>No</translation>
        </message>
    </context>
    <context>
        <name>CMoreConfigMessageBox</name>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Cancel</translation>
        </message>
    </context>
    <context>
        <name>CTitleBarBase</name>
        <message>
            <source>Close</source>
            <translation>Close</translation>
        </message>
        <message>
            <source>Maximize</source>
            <translation>Maximize</translation>
        </message>
        <message>
            <source>Minimize</source>
            <translation>Minimize</translation>
        </message>
        <message>
            <source>Restore</source>
            <translation>Restore</translation>
        </message>
    </context>
    <context>
        <name>CRvDevice</name>
        <message>
            <source>AddCodeTrain is going!</source>
            <translation>AddCodeTrain is going!</translation>
        </message>
        <message>
            <source>AutoFocus is going!</source>
            <translation>AutoFocus is going!</translation>
        </message>
        <message>
            <source>AutoLight is going!</source>
            <translation>AutoLight is going!</translation>
        </message>
        <message>
            <source>AutoTune is going!</source>
            <translation>AutoTune is going!</translation>
        </message>
        <message>
            <source>CodeTrain is going!</source>
            <translation>CodeTrain is going!</translation>
        </message>
        <message>
            <source>MotionDetect is in progress, operation failed!</source>
            <translation>MotionDetect is in progress, operation failed!</translation>
        </message>
        <message>
            <source>MultiConfig Switch is in progress, operation failed!</source>
            <translation>MultiConfig Switch is in progress, operation failed!</translation>
        </message>
        <message>
            <source>Set parameter failed!</source>
            <translation>Set parameter failed!</translation>
        </message>
        <message>
            <source>Smart camera unsupport this function!</source>
            <translation>Smart camera unsupport this function!</translation>
        </message>
    </context>
    <context>
        <name>CCameraDevice</name>
        <message>
            <source>The camera offers no image stream.</source>
            <translation>The camera offers no image stream.</translation>
        </message>
        <message>
            <source>The camera is not connected.</source>
            <translation>The camera is not connected.</translation>
        </message>
        <message>
            <source>The image size cannot be read.</source>
            <translation>The image size cannot be read.</translation>
        </message>
        <message>
            <source>Interface Info
</source>
            <translation>Interface Info
</translation>
        </message>
        <message>
            <source>
Device Info
</source>
            <translation>
Device Info
</translation>
        </message>
    </context>
    <context>
        <name>CExportParamToPicAdapter</name>
        <message>
            <source>Error exporting attribute mapping table.</source>
            <translation>Error exporting attribute mapping table.</translation>
        </message>
        <message>
            <source>Error setting camera difference properties.</source>
            <translation>Error setting camera difference properties.</translation>
        </message>
        <message>
            <source>Failed to export current configuration information.</source>
            <translation>Failed to export current configuration information.</translation>
        </message>
        <message>
            <source>Failed to export default configuration information.</source>
            <translation>Failed to export default configuration information.</translation>
        </message>
        <message>
            <source>Failed to generate image.</source>
            <translation>Failed to generate image.</translation>
        </message>
        <message>
            <source>Failed to save picture.</source>
            <translation>Failed to save picture.</translation>
        </message>
        <message>
            <source>The configuration information is successfully exported to multiple images.</source>
            <translation>The configuration information is successfully exported to multiple images.</translation>
        </message>
        <message>
            <source>The configuration information is successfully exported to the image.</source>
            <translation>The configuration information is successfully exported to the image.</translation>
        </message>
        <message>
            <source>The get difference property is empty and the image cannot be exported.</source>
            <translation>The get difference property is empty and the image cannot be exported.</translation>
        </message>
    </context>
    <context>
        <name>CWaitGifForm</name>
        <message>
            <source>Connecting the device, please wait...</source>
            <translation>Connecting the device, please wait...</translation>
        </message>
        <message>
            <source>Disconnecting the device, please wait...</source>
            <translation>Disconnecting the device, please wait...</translation>
        </message>
        <message>
            <source>Loading properties...</source>
            <translation>Loading properties...</translation>
        </message>
    </context>
    <context>
        <name>ConfigDamageNotice</name>
        <message>
            <source>Damaged file kept as:
%1</source>
            <translation>Damaged file kept as:
%1</translation>
        </message>
        <message>
            <source>The settings file was damaged and has been set aside. The interface lock stays on.</source>
            <translation>The settings file was damaged and has been set aside. The interface lock stays on.</translation>
        </message>
    </context>
    <context>
        <name>CRvLineEditSearch</name>
        <message>
            <source>Clear</source>
            <translation>Clear</translation>
        </message>
    </context>
    <context>
        <name>CPhaseSnapThread</name>
        <message>
            <source>Total Info (image count= %1)</source>
            <translation>Total Info (image count= %1)</translation>
        </message>
        <message>
            <source>ImageInfo id=%1 </source>
            <translation>ImageInfo id=%1 </translation>
        </message>
    </context>
    <context>
        <name>PartialImportNotice</name>
        <message>
            <source>%1 holds %2 of the %3 values of %4 (import ended by the quit at %5).</source>
            <translation>%1 holds %2 of the %3 values of %4 (import ended by the quit at %5).</translation>
        </message>
        <message>
            <source>The reader %1 holds only part of the parameter file %2: the program ended while it was imported. Import the file again, or load a saved user set.</source>
            <translation>The reader %1 holds only part of the parameter file %2: the program ended while it was imported. Import the file again, or load a saved user set.</translation>
        </message>
        <message>
            <source>%1 readers hold only part of a parameter file: the program ended while it was imported. Import the files again, or load a saved user set.</source>
            <translation>%1 readers hold only part of a parameter file: the program ended while it was imported. Import the files again, or load a saved user set.</translation>
        </message>
    </context>
    <context>
        <name>ClosingNotice</name>
        <message>
            <source>Still closing, ending in the background:</source>
            <translation>Still closing, ending in the background:</translation>
        </message>
        <message>
            <source>and %1 more</source>
            <translation>and %1 more</translation>
        </message>
    </context>
    <context>
        <name>CCaptureImage</name>
        <message>
            <source>Read cut short: %1 % of the picture&apos;s print read.</source>
            <translation>Read cut short: %1 % of the picture&apos;s print read.</translation>
        </message>
    </context>
</TS>
