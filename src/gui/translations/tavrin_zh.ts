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
    <name>CBoolControl</name>
    <message>
        <source>False</source>
        <translation>假</translation>
    </message>
    <message>
        <source>True</source>
        <translation>真</translation>
    </message>
</context>
<context>
    <name>CConfigBase</name>
    <message>
        <source>Click to collapse</source>
        <translation>点击折叠</translation>
    </message>
    <message>
        <source>Click to expand</source>
        <translation>点击展开</translation>
    </message>
</context>
<context>
    <name>CConfigGroup</name>
    <message>
        <source>Configure Enable</source>
        <translation>配置使能</translation>
    </message>
    <message>
        <source>Switch Enable</source>
        <translation>切换使能</translation>
    </message>
</context>
<context>
    <name>CConfigShowForm</name>
    <message>
        <source>CConfigShowForm</source>
        <translation>配置总览</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>上一页</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>下一页</translation>
    </message>
</context>
<context>
    <name>CConfigManagerForm</name>
    <message>
        <source>CConfigManagerForm</source>
        <translation>多配置</translation>
    </message>
    <message>
        <source>Saved Running Configuration</source>
        <translation>已保存的运行配置</translation>
    </message>
    <message>
        <source>Current Setting Configuration</source>
        <translation>当前设置配置</translation>
    </message>
    <message>
        <source>Saving Configuration Parameters</source>
        <translation>保存配置参数</translation>
    </message>
    <message>
        <source>Multi Configuration Management</source>
        <translation>多配置管理</translation>
    </message>
    <message>
        <source>Multiple Configuration Switching Settings</source>
        <translation>多配置切换设置</translation>
    </message>
</context>
<context>
    <name>CConfigSetting</name>
    <message>
        <source>CConfigSetting</source>
        <translation>多配置</translation>
    </message>
</context>
</TS>
