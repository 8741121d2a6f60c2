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
    <name>CPropertyFeaturesForm</name>
    <message>
        <source>Device Control</source>
        <translation>设备控制</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Expand&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;展开&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Reset settings</source>
        <translation>恢复默认设置</translation>
    </message>
    <message>
        <source>Visibility</source>
        <translation>可见性</translation>
    </message>
    <message>
        <source>Beginner</source>
        <translation>初级</translation>
    </message>
    <message>
        <source>Expert</source>
        <translation>专家</translation>
    </message>
    <message>
        <source>Guru</source>
        <translation>大师</translation>
    </message>
    <message>
        <source>False</source>
        <translation>否</translation>
    </message>
    <message>
        <source>True</source>
        <translation>是</translation>
    </message>
    <message>
        <source>please enter valid IP Address</source>
        <translation>请输入有效的IP地址</translation>
    </message>
    <message>
        <source>please enter a valid hexadecimal number</source>
        <translation>请输入有效的十六进制数</translation>
    </message>
    <message>
        <source>please enter a valid MAC address</source>
        <translation>请输入有效的MAC地址</translation>
    </message>
    <message>
        <source>Are you sure to reset?</source>
        <translation>确定要恢复默认设置吗？</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>恢复默认</translation>
    </message>
    <message>
        <source>Reseting...</source>
        <translation>正在恢复...</translation>
    </message>
    <message>
        <source>Reset success!</source>
        <translation>恢复成功！</translation>
    </message>
    <message>
        <source>Reset failed!</source>
        <translation>恢复失败！</translation>
    </message>
</context>
<context>
    <name>CPropertyForm</name>
    <message>
        <source>CPropertyForm</source>
        <translation>属性</translation>
    </message>
</context>
</TS>
