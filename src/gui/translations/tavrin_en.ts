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
        <translation>CPropertyForm</translation>
    </message>
</context>
</TS>
