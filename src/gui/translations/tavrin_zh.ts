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
</TS>
