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
        <name>RegionRoi</name>
        <message>
            <source>Setting</source>
            <translation>设置</translation>
        </message>
        <message>
            <source>Area Name Select</source>
            <translation>区域名称选择</translation>
        </message>
        <message>
            <source>CodeRegionEnable</source>
            <translation>区域使能</translation>
        </message>
        <message>
            <source>CodeRegionUserName</source>
            <translation>区域名称</translation>
        </message>
        <message>
            <source>Rename</source>
            <translation>重命名</translation>
        </message>
        <message>
            <source>CodeRegionLeftTopX</source>
            <translation>左上角X</translation>
        </message>
        <message>
            <source>CodeRegionLeftTopY</source>
            <translation>左上角Y</translation>
        </message>
        <message>
            <source>CodeRegionRightBottomX</source>
            <translation>右下角X</translation>
        </message>
        <message>
            <source>CodeRegionRightBottomY</source>
            <translation>右下角Y</translation>
        </message>
        <message>
            <source>Grid ROI</source>
            <translation>网格区域</translation>
        </message>
        <message>
            <source> Execute</source>
            <translation> 执行</translation>
        </message>
        <message>
            <source>Advanced</source>
            <translation>高级</translation>
        </message>
        <message>
            <source>CodeRegionMatchCriterion</source>
            <translation>匹配准则</translation>
        </message>
        <message>
            <source>CodeRegionUserNameOutput</source>
            <translation>输出区域名称</translation>
        </message>
        <message>
            <source>CodeRegionExpectedCodeNum</source>
            <translation>期望码个数</translation>
        </message>
        <message>
            <source>CodeRegionNoReadString</source>
            <translation>未读到输出</translation>
        </message>
        <message>
            <source>CodeRegionPartialReadString</source>
            <translation>部分读到输出</translation>
        </message>
        <message>
            <source>CodeRegionOverReadString</source>
            <translation>多读输出</translation>
        </message>
        <message>
            <source>CodeRegionGoodReadString</source>
            <translation>读码成功输出</translation>
        </message>
        <message>
            <source>Set Region Name</source>
            <translation>设置区域名称</translation>
        </message>
        <message>
            <source>Fail to add region, over Limit!</source>
            <translation>添加区域失败，超出上限！</translation>
        </message>
        <message>
            <source>Failed to set property value, please check!</source>
            <translation>设置参数失败，请检查！</translation>
        </message>
    </context>
    <context>
        <name>SetRegionName</name>
        <message>
            <source>Name:</source>
            <translation>名称：</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>取消</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>确定</translation>
        </message>
        <message>
            <source>The length cannot be zero.</source>
            <translation>长度不能为零。</translation>
        </message>
        <message>
            <source>Length Over 16, Set User Name fail</source>
            <translation>长度超过16，设置区域名称失败</translation>
        </message>
    </context>
    <context>
        <name>CGridConfgDlg</name>
        <message>
            <source>Grid ROI</source>
            <translation>网格区域</translation>
        </message>
        <message>
            <source>Rows Number</source>
            <translation>行数</translation>
        </message>
        <message>
            <source>Columns Number</source>
            <translation>列数</translation>
        </message>
        <message>
            <source>Ok</source>
            <translation>确定</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>取消</translation>
        </message>
        <message>
            <source>Maximum Rows:</source>
            <translation>最大行数：</translation>
        </message>
        <message>
            <source>Maximum Columns:</source>
            <translation>最大列数：</translation>
        </message>
    </context>
    <context>
        <name>CGridSaveDlg</name>
        <message>
            <source>Max</source>
            <translation>最大化</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>取消</translation>
        </message>
        <message>
            <source>Save</source>
            <translation>保存</translation>
        </message>
    </context>
    <context>
        <name>ROIDialog</name>
        <message>
            <source>Maximize Region</source>
            <translation>最大化区域</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>确定</translation>
        </message>
        <message>
            <source>Barcode ROI</source>
            <translation>条码ROI</translation>
        </message>
        <message>
            <source>Matrixcode ROI</source>
            <translation>二维码ROI</translation>
        </message>
        <message>
            <source>Exposure ROI</source>
            <translation>曝光ROI</translation>
        </message>
        <message>
            <source>Focus ROI</source>
            <translation>对焦ROI</translation>
        </message>
        <message>
            <source>Vision ROI</source>
            <translation>视觉ROI</translation>
        </message>
    </context>
    <context>
        <name>MutilCodeAutoTuneRoidialog</name>
        <message>
            <source> Image Adjust</source>
            <translation> 图像调整</translation>
        </message>
        <message>
            <source>Restore</source>
            <translation>恢复</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>确定</translation>
        </message>
        <message>
            <source>Fail to add region, over Limit!</source>
            <translation>添加区域失败，超出上限！</translation>
        </message>
    </context>
</TS>
