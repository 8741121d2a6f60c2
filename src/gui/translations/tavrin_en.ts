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
        <name>RegionRoi</name>
        <message>
            <source>Setting</source>
            <translation>Setting</translation>
        </message>
        <message>
            <source>Area Name Select</source>
            <translation>Area Name Select</translation>
        </message>
        <message>
            <source>CodeRegionEnable</source>
            <translation>CodeRegionEnable</translation>
        </message>
        <message>
            <source>CodeRegionUserName</source>
            <translation>CodeRegionUserName</translation>
        </message>
        <message>
            <source>Rename</source>
            <translation>Rename</translation>
        </message>
        <message>
            <source>CodeRegionLeftTopX</source>
            <translation>CodeRegionLeftTopX</translation>
        </message>
        <message>
            <source>CodeRegionLeftTopY</source>
            <translation>CodeRegionLeftTopY</translation>
        </message>
        <message>
            <source>CodeRegionRightBottomX</source>
            <translation>CodeRegionRightBottomX</translation>
        </message>
        <message>
            <source>CodeRegionRightBottomY</source>
            <translation>CodeRegionRightBottomY</translation>
        </message>
        <message>
            <source>Grid ROI</source>
            <translation>Grid ROI</translation>
        </message>
        <message>
            <source> Execute</source>
            <translation> Execute</translation>
        </message>
        <message>
            <source>Advanced</source>
            <translation>Advanced</translation>
        </message>
        <message>
            <source>CodeRegionMatchCriterion</source>
            <translation>CodeRegionMatchCriterion</translation>
        </message>
        <message>
            <source>CodeRegionUserNameOutput</source>
            <translation>CodeRegionUserNameOutput</translation>
        </message>
        <message>
            <source>CodeRegionExpectedCodeNum</source>
            <translation>CodeRegionExpectedCodeNum</translation>
        </message>
        <message>
            <source>CodeRegionNoReadString</source>
            <translation>CodeRegionNoReadString</translation>
        </message>
        <message>
            <source>CodeRegionPartialReadString</source>
            <translation>CodeRegionPartialReadString</translation>
        </message>
        <message>
            <source>CodeRegionOverReadString</source>
            <translation>CodeRegionOverReadString</translation>
        </message>
        <message>
            <source>CodeRegionGoodReadString</source>
            <translation>CodeRegionGoodReadString</translation>
        </message>
        <message>
            <source>Set Region Name</source>
            <translation>Set Region Name</translation>
        </message>
        <message>
            <source>Fail to add region, over Limit!</source>
            <translation>Fail to add region, over Limit!</translation>
        </message>
        <message>
            <source>Failed to set property value, please check!</source>
            <translation>Failed to set property value, please check!</translation>
        </message>
    </context>
    <context>
        <name>SetRegionName</name>
        <message>
            <source>Name:</source>
            <translation>Name:</translation>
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
            <source>The length cannot be zero.</source>
            <translation>The length cannot be zero.</translation>
        </message>
        <message>
            <source>Length Over 16, Set User Name fail</source>
            <translation>Length Over 16, Set User Name fail</translation>
        </message>
    </context>
    <context>
        <name>CGridConfgDlg</name>
        <message>
            <source>Grid ROI</source>
            <translation>Grid ROI</translation>
        </message>
        <message>
            <source>Rows Number</source>
            <translation>Rows Number</translation>
        </message>
        <message>
            <source>Columns Number</source>
            <translation>Columns Number</translation>
        </message>
        <message>
            <source>Ok</source>
            <translation>Ok</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Maximum Rows:</source>
            <translation>Maximum Rows:</translation>
        </message>
        <message>
            <source>Maximum Columns:</source>
            <translation>Maximum Columns:</translation>
        </message>
    </context>
    <context>
        <name>CGridSaveDlg</name>
        <message>
            <source>Max</source>
            <translation>Max</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Cancel</translation>
        </message>
        <message>
            <source>Save</source>
            <translation>Save</translation>
        </message>
    </context>
    <context>
        <name>ROIDialog</name>
        <message>
            <source>Maximize Region</source>
            <translation>Maximize Region</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Barcode ROI</source>
            <translation>Barcode ROI</translation>
        </message>
        <message>
            <source>Matrixcode ROI</source>
            <translation>Matrixcode ROI</translation>
        </message>
        <message>
            <source>Exposure ROI</source>
            <translation>Exposure ROI</translation>
        </message>
        <message>
            <source>Focus ROI</source>
            <translation>Focus ROI</translation>
        </message>
        <message>
            <source>Vision ROI</source>
            <translation>Vision ROI</translation>
        </message>
    </context>
    <context>
        <name>MutilCodeAutoTuneRoidialog</name>
        <message>
            <source> Image Adjust</source>
            <translation> Image Adjust</translation>
        </message>
        <message>
            <source>Restore</source>
            <translation>Restore</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <source>Fail to add region, over Limit!</source>
            <translation>Fail to add region, over Limit!</translation>
        </message>
    </context>
</TS>
