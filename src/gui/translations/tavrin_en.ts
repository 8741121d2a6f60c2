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
</context>
</TS>
