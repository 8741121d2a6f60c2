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
        <translation>CConfigShowForm</translation>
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
        <translation>CConfigManagerForm</translation>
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
        <translation>CConfigSetting</translation>
    </message>
</context>
</TS>
