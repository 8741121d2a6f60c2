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
    <name>ImageSaveInfoDlg</name>
    <message>
        <source>View</source>
        <translation>View</translation>
    </message>
    <message>
        <source>Snapshot finished !</source>
        <translation>Snapshot finished !</translation>
    </message>
    <message>
        <source>Image saving start !</source>
        <translation>Image saving start !</translation>
    </message>
    <message>
        <source>Image saving finished !</source>
        <translation>Image saving finished !</translation>
    </message>
</context>
<context>
    <name>ErrHintDlg</name>
    <message>
        <source>ErrHintDlg</source>
        <translation>ErrHintDlg</translation>
    </message>
</context>
<context>
    <name>CVideoBackgroundForm</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>GigE driver is not installed.</source>
        <translation>GigE driver is not installed.</translation>
    </message>
    <message>
        <source>ERROR_STREAM_CHANNEL_ERROR</source>
        <translation>ERROR_STREAM_CHANNEL_ERROR</translation>
    </message>
    <message>
        <source>NOT SUPPORTED IMAGE FORMAT</source>
        <translation>NOT SUPPORTED IMAGE FORMAT</translation>
    </message>
    <message>
        <source>Get AcquisitionMode Param failed.</source>
        <translation>Get AcquisitionMode Param failed.</translation>
    </message>
</context>
<context>
    <name>CVideoTitleForm</name>
    <message>
        <source>CVideoTitleForm</source>
        <translation>CVideoTitleForm</translation>
    </message>
    <message>
        <source>Recv: </source>
        <translation>Recv: </translation>
    </message>
    <message>
        <source>Disp: </source>
        <translation>Disp: </translation>
    </message>
</context>
<context>
    <name>CVideoStatusForm</name>
    <message>
        <source>Gray</source>
        <translation>Gray</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>Display Info</source>
        <translation>Display Info</translation>
    </message>
    <message>
        <source>Cursor Position</source>
        <translation>Cursor Position</translation>
    </message>
    <message>
        <source>Gray Value</source>
        <translation>Gray Value</translation>
    </message>
    <message>
        <source>RGB Value</source>
        <translation>RGB Value</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>Resolution</translation>
    </message>
    <message>
        <source>Zoom Level</source>
        <translation>Zoom Level</translation>
    </message>
</context>
<context>
    <name>DisplayChunkDataDig</name>
    <message>
        <source>DisplayChunkDataDig</source>
        <translation>DisplayChunkDataDig</translation>
    </message>
</context>
<context>
    <name>CVideoControlForm</name>
    <message>
        <source>CVideoControlForm</source>
        <translation>CVideoControlForm</translation>
    </message>
    <message>
        <source>Start Acquisition</source>
        <translation>Start Acquisition</translation>
    </message>
    <message>
        <source>Stop Acquisition</source>
        <translation>Stop Acquisition</translation>
    </message>
    <message>
        <source>Acquisition Mode</source>
        <translation>Acquisition Mode</translation>
    </message>
    <message>
        <source>AcquisitionMode        </source>
        <translation>AcquisitionMode        </translation>
    </message>
    <message>
        <source>Snapshot</source>
        <translation>Snapshot</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>Zoom In</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>Zoom Out</translation>
    </message>
    <message>
        <source>Fit Screen</source>
        <translation>Fit Screen</translation>
    </message>
    <message>
        <source>Original Size</source>
        <translation>Original Size</translation>
    </message>
    <message>
        <source>Center</source>
        <translation>Center</translation>
    </message>
    <message>
        <source>HorizontalFlip</source>
        <translation>HorizontalFlip</translation>
    </message>
    <message>
        <source>VerticalFlip</source>
        <translation>VerticalFlip</translation>
    </message>
    <message>
        <source>ReverseX</source>
        <translation>ReverseX</translation>
    </message>
    <message>
        <source>ReverseY</source>
        <translation>ReverseY</translation>
    </message>
    <message>
        <source>Lock Rect</source>
        <translation>Lock Rect</translation>
    </message>
    <message>
        <source>Unlock Rect</source>
        <translation>Unlock Rect</translation>
    </message>
    <message>
        <source>Rotate L90</source>
        <translation>Rotate L90</translation>
    </message>
    <message>
        <source>Rotate R90</source>
        <translation>Rotate R90</translation>
    </message>
    <message>
        <source>More</source>
        <translation>More</translation>
    </message>
</context>
<context>
    <name>CVideoMoreFuncForm</name>
    <message>
        <source>CVideoMoreFuncForm</source>
        <translation>CVideoMoreFuncForm</translation>
    </message>
</context>
<context>
    <name>CVideoDisplayForm</name>
    <message>
        <source>CVideoDisplayForm</source>
        <translation>CVideoDisplayForm</translation>
    </message>
</context>
<context>
    <name>CVideoForm</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Code: %1
PPM: %3
Coordinates: %2</source>
        <translation>Code: %1
PPM: %3
Coordinates: %2</translation>
    </message>
    <message>
        <source>%1 Images   </source>
        <translation>%1 Images   </translation>
    </message>
    <message>
        <source>%1 FPS   </source>
        <translation>%1 FPS   </translation>
    </message>
    <message>
        <source>%1 Mbps   </source>
        <translation>%1 Mbps   </translation>
    </message>
    <message>
        <source>%1 FPS</source>
        <translation>%1 FPS</translation>
    </message>
    <message>
        <source>Please install the device driver.</source>
        <translation>Please install the device driver.</translation>
    </message>
    <message>
        <source>The installed driver version does not match. Please reinstall.</source>
        <translation>The installed driver version does not match. Please reinstall.</translation>
    </message>
    <message>
        <source>Open stream error.</source>
        <translation>Open stream error.</translation>
    </message>
    <message>
        <source>Save as </source>
        <translation>Save as </translation>
    </message>
    <message>
        <source>Snapshot failed !</source>
        <translation>Snapshot failed !</translation>
    </message>
</context>
<context>
    <name>CMultiVideoForm</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
</context>
</TS>
