<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB">
<context>
    <name>MainWindow</name>
    <message>
        <source>Virtual keyboard output tool</source>
        <translation>Virtual keyboard output tool</translation>
    </message>
    <message>
        <source>TCP Client</source>
        <translation>TCP Client</translation>
    </message>
    <message>
        <source>TCP Server</source>
        <translation>TCP Server</translation>
    </message>
    <message>
        <source>Speed 1(200/s)</source>
        <translation>Speed 1(200/s)</translation>
    </message>
    <message>
        <source>Speed 2(250/s)</source>
        <translation>Speed 2(250/s)</translation>
    </message>
    <message>
        <source>Speed 3(330/s)</source>
        <translation>Speed 3(330/s)</translation>
    </message>
    <message>
        <source>Speed 4(500/s)</source>
        <translation>Speed 4(500/s)</translation>
    </message>
    <message>
        <source>Speed 5(1000/s)</source>
        <translation>Speed 5(1000/s)</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Port list detected:</source>
        <translation>Port list detected:</translation>
    </message>
    <message>
        <source>Open serial port</source>
        <translation>Open serial port</translation>
    </message>
    <message>
        <source>%1 received bytes were not typed: the typing queue was full.</source>
        <translation>%1 received bytes were not typed: the typing queue was full.</translation>
    </message>
    <message>
        <source>%1 received characters were not shown: more arrived than the window shows.</source>
        <translation>%1 received characters were not shown: more arrived than the window shows.</translation>
    </message>
    <message>
        <source>Serial port opening failure!</source>
        <translation>Serial port opening failure!</translation>
    </message>
    <message>
        <source>Close serial port</source>
        <translation>Close serial port</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Enter an IP address or port number!</source>
        <translation>Enter an IP address or port number!</translation>
    </message>
    <message>
        <source>aboutToCloseSlot()</source>
        <translation>aboutToCloseSlot()</translation>
    </message>
    <message>
        <source>readChannelFinishedSlot()</source>
        <translation>readChannelFinishedSlot()</translation>
    </message>
    <message>
        <source>Serial port virtual keyboard output</source>
        <translation>Serial port virtual keyboard output</translation>
    </message>
    <message>
        <source>Minimize (&amp;I)</source>
        <translation>Minimize (&amp;I)</translation>
    </message>
    <message>
        <source>Maximize (&amp;B)</source>
        <translation>Maximize (&amp;B)</translation>
    </message>
    <message>
        <source>Reduction (&amp;R)</source>
        <translation>Reduction (&amp;R)</translation>
    </message>
    <message>
        <source>Quit (&amp;Q)</source>
        <translation>Quit (&amp;Q)</translation>
    </message>
</context>
<context>
    <name>MainWindowClass</name>
    <message>
        <source>MainWindow</source>
        <translation>MainWindow</translation>
    </message>
    <message>
        <source>SerialPort</source>
        <translation>SerialPort</translation>
    </message>
    <message>
        <source>BaudRate</source>
        <translation>BaudRate</translation>
    </message>
    <message>
        <source>CheckBit</source>
        <translation>CheckBit</translation>
    </message>
    <message>
        <source>DataBit</source>
        <translation>DataBit</translation>
    </message>
    <message>
        <source>StopBit</source>
        <translation>StopBit</translation>
    </message>
    <message>
        <source>Open serial port</source>
        <translation>Open serial port</translation>
    </message>
    <message>
        <source>TCP protocol</source>
        <translation>TCP protocol</translation>
    </message>
    <message>
        <source>IP address</source>
        <translation>IP address</translation>
    </message>
    <message>
        <source>PortNumber</source>
        <translation>PortNumber</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Character output speed</source>
        <translation>Character output speed</translation>
    </message>
    <message>
        <source>Analog output</source>
        <translation>Analog output</translation>
    </message>
    <message>
        <source>Minimal enable</source>
        <translation>Minimal enable</translation>
    </message>
    <message>
        <source>Automatic startup</source>
        <translation>Automatic startup</translation>
    </message>
    <message>
        <source>Clear data</source>
        <translation>Clear data</translation>
    </message>
    <message>
        <source>Version：V1.00.003</source>
        <translation>Version：V1.00.003</translation>
    </message>
</context>
<context>
    <name>NetTCPServer</name>
    <message>
        <source>The network initialization failed!</source>
        <translation>The network initialization failed!</translation>
    </message>
    <message>
        <source>Failed to create a server!</source>
        <translation>Failed to create a server!</translation>
    </message>
    <message>
        <source>Failed to open the server!</source>
        <translation>Failed to open the server!</translation>
    </message>
    <message>
        <source>Opening the server successfully!</source>
        <translation>Opening the server successfully!</translation>
    </message>
    <message>
        <source>Shut down the server successfully!</source>
        <translation>Shut down the server successfully!</translation>
    </message>
    <message>
        <source>Camera %1:%2 connected to the server successfully!</source>
        <translation>Camera %1:%2 connected to the server successfully!</translation>
    </message>
    <message>
        <source>The camera %1:%2 is disconnected from the server!</source>
        <translation>The camera %1:%2 is disconnected from the server!</translation>
    </message>
</context>
<context>
    <name>NetTcpClient</name>
    <message>
        <source>The network initialization failed. </source>
        <translation>The network initialization failed. </translation>
    </message>
    <message>
        <source>Description Failed to create a client.</source>
        <translation>Description Failed to create a client.</translation>
    </message>
    <message>
        <source>Failed to connect to the server.</source>
        <translation>Failed to connect to the server.</translation>
    </message>
    <message>
        <source>Link to server successfully!</source>
        <translation>Link to server successfully!</translation>
    </message>
    <message>
        <source>Disconnected server successfully!</source>
        <translation>Disconnected server successfully!</translation>
    </message>
    <message>
        <source>This device is successfully connected to camera %1:%2 !</source>
        <translation>This device is successfully connected to camera %1:%2 !</translation>
    </message>
    <message>
        <source>This device is disconnected from camera %1:%2 !</source>
        <translation>This device is disconnected from camera %1:%2 !</translation>
    </message>
</context>
<context>
    <name>NetUDPClient</name>
    <message>
        <source>Invalid port number</source>
        <translation>Invalid port number</translation>
    </message>
    <message>
        <source>Invalid IP address</source>
        <translation>Invalid IP address</translation>
    </message>
    <message>
        <source>Bind failed.[IP]:</source>
        <translation>Bind failed.[IP]:</translation>
    </message>
    <message>
        <source>Bind success.[IP]:</source>
        <translation>Bind success.[IP]:</translation>
    </message>
    <message>
        <source>Shut down the server successfully!</source>
        <translation>Shut down the server successfully!</translation>
    </message>
    <message>
        <source>Send data fail.</source>
        <translation>Send data fail.</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Tip</source>
        <translation>Tip</translation>
    </message>
    <message>
        <source>A software instance is already running! The current instance will be closed.</source>
        <translation>A software instance is already running! The current instance will be closed.</translation>
    </message>
</context>
<context>
    <name>ToolBar</name>
    <message>
        <source>ToolBar</source>
        <translation>ToolBar</translation>
    </message>
</context>
</TS>
