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
    <name>ImageSaveInfoDlg</name>
    <message>
        <source>View</source>
        <translation>查看</translation>
    </message>
    <message>
        <source>Snapshot finished !</source>
        <translation>抓图完成！</translation>
    </message>
    <message>
        <source>Image saving start !</source>
        <translation>开始保存图像！</translation>
    </message>
    <message>
        <source>Image saving finished !</source>
        <translation>图像保存结束！</translation>
    </message>
</context>
<context>
    <name>ErrHintDlg</name>
    <message>
        <source>ErrHintDlg</source>
        <translation>错误提示</translation>
    </message>
</context>
<context>
    <name>CVideoBackgroundForm</name>
    <message>
        <source>Form</source>
        <translation>背景</translation>
    </message>
    <message>
        <source>GigE driver is not installed.</source>
        <translation>GigE 驱动未安装。</translation>
    </message>
    <message>
        <source>ERROR_STREAM_CHANNEL_ERROR</source>
        <translation>取流通道错误</translation>
    </message>
    <message>
        <source>NOT SUPPORTED IMAGE FORMAT</source>
        <translation>不支持的图像格式</translation>
    </message>
    <message>
        <source>Get AcquisitionMode Param failed.</source>
        <translation>获取采集模式参数失败。</translation>
    </message>
</context>
<context>
    <name>CVideoTitleForm</name>
    <message>
        <source>CVideoTitleForm</source>
        <translation>视频标题栏</translation>
    </message>
    <message>
        <source>Recv: </source>
        <translation>接收: </translation>
    </message>
    <message>
        <source>Disp: </source>
        <translation>显示: </translation>
    </message>
</context>
<context>
    <name>CVideoStatusForm</name>
    <message>
        <source>Gray</source>
        <translation>灰度</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>缩放</translation>
    </message>
    <message>
        <source>Display Info</source>
        <translation>显示信息</translation>
    </message>
    <message>
        <source>Cursor Position</source>
        <translation>光标位置</translation>
    </message>
    <message>
        <source>Gray Value</source>
        <translation>灰度值</translation>
    </message>
    <message>
        <source>RGB Value</source>
        <translation>RGB 值</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>分辨率</translation>
    </message>
    <message>
        <source>Zoom Level</source>
        <translation>缩放比例</translation>
    </message>
</context>
<context>
    <name>DisplayChunkDataDig</name>
    <message>
        <source>DisplayChunkDataDig</source>
        <translation>条码信息</translation>
    </message>
</context>
<context>
    <name>CVideoControlForm</name>
    <message>
        <source>CVideoControlForm</source>
        <translation>视频控制栏</translation>
    </message>
    <message>
        <source>Start Acquisition</source>
        <translation>开始采集</translation>
    </message>
    <message>
        <source>Stop Acquisition</source>
        <translation>停止采集</translation>
    </message>
    <message>
        <source>Acquisition Mode</source>
        <translation>采集模式</translation>
    </message>
    <message>
        <source>AcquisitionMode        </source>
        <translation>采集模式        </translation>
    </message>
    <message>
        <source>Snapshot</source>
        <translation>抓图</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>录像</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>缩放</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>放大</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>缩小</translation>
    </message>
    <message>
        <source>Fit Screen</source>
        <translation>适应窗口</translation>
    </message>
    <message>
        <source>Original Size</source>
        <translation>原始大小</translation>
    </message>
    <message>
        <source>Center</source>
        <translation>居中</translation>
    </message>
    <message>
        <source>HorizontalFlip</source>
        <translation>水平镜像</translation>
    </message>
    <message>
        <source>VerticalFlip</source>
        <translation>垂直镜像</translation>
    </message>
    <message>
        <source>ReverseX</source>
        <translation>水平翻转</translation>
    </message>
    <message>
        <source>ReverseY</source>
        <translation>垂直翻转</translation>
    </message>
    <message>
        <source>Lock Rect</source>
        <translation>锁定区域</translation>
    </message>
    <message>
        <source>Unlock Rect</source>
        <translation>解锁区域</translation>
    </message>
    <message>
        <source>Rotate L90</source>
        <translation>左旋90度</translation>
    </message>
    <message>
        <source>Rotate R90</source>
        <translation>右旋90度</translation>
    </message>
    <message>
        <source>More</source>
        <translation>更多</translation>
    </message>
</context>
<context>
    <name>CVideoMoreFuncForm</name>
    <message>
        <source>CVideoMoreFuncForm</source>
        <translation>更多功能</translation>
    </message>
</context>
<context>
    <name>CVideoDisplayForm</name>
    <message>
        <source>CVideoDisplayForm</source>
        <translation>视频显示</translation>
    </message>
</context>
<context>
    <name>CVideoForm</name>
    <message>
        <source>Form</source>
        <translation>视频窗格</translation>
    </message>
    <message>
        <source>Code: %1
PPM: %3
Coordinates: %2</source>
        <translation>条码: %1
PPM: %3
坐标: %2</translation>
    </message>
    <message>
        <source>%1 Images   </source>
        <translation>%1 张   </translation>
    </message>
    <message>
        <source>%1 FPS   </source>
        <translation>%1 帧/秒   </translation>
    </message>
    <message>
        <source>%1 Mbps   </source>
        <translation>%1 Mbps   </translation>
    </message>
    <message>
        <source>%1 FPS</source>
        <translation>%1 帧/秒</translation>
    </message>
    <message>
        <source>Please install the device driver.</source>
        <translation>请安装设备驱动。</translation>
    </message>
    <message>
        <source>The installed driver version does not match. Please reinstall.</source>
        <translation>已安装的驱动版本不匹配，请重新安装。</translation>
    </message>
    <message>
        <source>Open stream error.</source>
        <translation>打开取流失败。</translation>
    </message>
    <message>
        <source>Save as </source>
        <translation>另存为 </translation>
    </message>
    <message>
        <source>Snapshot failed !</source>
        <translation>抓图失败！</translation>
    </message>
</context>
<context>
    <name>CMultiVideoForm</name>
    <message>
        <source>Form</source>
        <translation>视频区域</translation>
    </message>
</context>
</TS>
