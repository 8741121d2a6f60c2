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
        <source>The favorites list &quot;%1&quot; exists already.</source>
        <translation>The favorites list &quot;%1&quot; exists already.</translation>
    </message>
</context>
<context>
    <name>CDiscoveryDevicesForm</name>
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
        <translation>ExportCollect</translation>
    </message>
    <message>
        <source>ImportCollect</source>
        <translation>ImportCollect</translation>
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
</context>
<context>
    <name>CSetIPDlg</name>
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
        <translation>SetIP</translation>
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
        <translation>DeviceName</translation>
    </message>
    <message>
        <source>DeviceType</source>
        <translation>DeviceType</translation>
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
</TS>
