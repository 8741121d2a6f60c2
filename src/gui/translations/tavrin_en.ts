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
        <translation>CGroupConfig</translation>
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
</TS>
