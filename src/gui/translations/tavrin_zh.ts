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
</TS>
