<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>MainWindow</name>
    <message>
        <source>Virtual keyboard output tool</source>
        <translation>仮想キーボード出力ツール</translation>
    </message>
    <message>
        <source>TCP Client</source>
        <translation>TCPクライアント</translation>
    </message>
    <message>
        <source>TCP Server</source>
        <translation>TCPサーバー</translation>
    </message>
    <message>
        <source>Speed 1(200/s)</source>
        <translation>速度1(200/秒)</translation>
    </message>
    <message>
        <source>Speed 2(250/s)</source>
        <translation>速度2(250/秒)</translation>
    </message>
    <message>
        <source>Speed 3(330/s)</source>
        <translation>速度3(330/秒)</translation>
    </message>
    <message>
        <source>Speed 4(500/s)</source>
        <translation>速度4(500/秒)</translation>
    </message>
    <message>
        <source>Speed 5(1000/s)</source>
        <translation>速度5(1000/秒)</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>接続</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>開く</translation>
    </message>
    <message>
        <source>Port list detected:</source>
        <translation>検出されたポート一覧:</translation>
    </message>
    <message>
        <source>Open serial port</source>
        <translation>シリアルポートを開く</translation>
    </message>
    <message>
        <source>%1 received bytes were not typed: the typing queue was full.</source>
        <translation>%1 バイトの受信データを入力できませんでした: 入力キューが満杯です。</translation>
    </message>
    <message>
        <source>%1 received characters were not shown: more arrived than the window shows.</source>
        <translation>%1 文字の受信データを表示しませんでした: ウィンドウが表示できる量を超えて届きました。</translation>
    </message>
    <message>
        <source>Serial port opening failure!</source>
        <translation>シリアルポートを開けませんでした!</translation>
    </message>
    <message>
        <source>Close serial port</source>
        <translation>シリアルポートを閉じる</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>切断</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <source>Enter an IP address or port number!</source>
        <translation>IPアドレスまたはポート番号を入力してください!</translation>
    </message>
    <message>
        <source>aboutToCloseSlot()</source>
        <translation>aboutToCloseSlot()</translation>
    </message>
    <message>
        <source>readChannelFinishedSlot()</source>
        <translation>readChannelFinishedSlot()</translation>
    </message>
    <message>
        <source>Serial port virtual keyboard output</source>
        <translation>シリアルポート仮想キーボード出力</translation>
    </message>
    <message>
        <source>Minimize (&amp;I)</source>
        <translation>最小化 (&amp;I)</translation>
    </message>
    <message>
        <source>Maximize (&amp;B)</source>
        <translation>最大化 (&amp;B)</translation>
    </message>
    <message>
        <source>Reduction (&amp;R)</source>
        <translation>元に戻す (&amp;R)</translation>
    </message>
    <message>
        <source>Quit (&amp;Q)</source>
        <translation>終了 (&amp;Q)</translation>
    </message>
</context>
<context>
    <name>MainWindowClass</name>
    <message>
        <source>MainWindow</source>
        <translation>仮想キーボード出力ツール</translation>
    </message>
    <message>
        <source>SerialPort</source>
        <translation>シリアルポート</translation>
    </message>
    <message>
        <source>BaudRate</source>
        <translation>ボーレート</translation>
    </message>
    <message>
        <source>CheckBit</source>
        <translation>パリティ</translation>
    </message>
    <message>
        <source>DataBit</source>
        <translation>データビット</translation>
    </message>
    <message>
        <source>StopBit</source>
        <translation>ストップビット</translation>
    </message>
    <message>
        <source>Open serial port</source>
        <translation>シリアルポートを開く</translation>
    </message>
    <message>
        <source>TCP protocol</source>
        <translation>TCPプロトコル</translation>
    </message>
    <message>
        <source>IP address</source>
        <translation>IPアドレス</translation>
    </message>
    <message>
        <source>PortNumber</source>
        <translation>ポート番号</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>開く</translation>
    </message>
    <message>
        <source>Character output speed</source>
        <translation>文字出力速度</translation>
    </message>
    <message>
        <source>Analog output</source>
        <translation>キーボード出力</translation>
    </message>
    <message>
        <source>Minimal enable</source>
        <translation>トレイに最小化</translation>
    </message>
    <message>
        <source>Automatic startup</source>
        <translation>自動起動</translation>
    </message>
    <message>
        <source>Clear data</source>
        <translation>データをクリア</translation>
    </message>
    <message>
        <source>Version：V1.00.003</source>
        <translation>バージョン：V1.00.003</translation>
    </message>
</context>
<context>
    <name>NetTCPServer</name>
    <message>
        <source>The network initialization failed!</source>
        <translation>ネットワークの初期化に失敗しました!</translation>
    </message>
    <message>
        <source>Failed to create a server!</source>
        <translation>サーバーを作成できませんでした!</translation>
    </message>
    <message>
        <source>Failed to open the server!</source>
        <translation>サーバーを開けませんでした!</translation>
    </message>
    <message>
        <source>Opening the server successfully!</source>
        <translation>サーバーを開きました!</translation>
    </message>
    <message>
        <source>Shut down the server successfully!</source>
        <translation>サーバーを停止しました!</translation>
    </message>
    <message>
        <source>Camera %1:%2 connected to the server successfully!</source>
        <translation>カメラ %1:%2 がサーバーに接続しました!</translation>
    </message>
    <message>
        <source>The camera %1:%2 is disconnected from the server!</source>
        <translation>カメラ %1:%2 がサーバーから切断されました!</translation>
    </message>
</context>
<context>
    <name>NetTcpClient</name>
    <message>
        <source>The network initialization failed. </source>
        <translation>ネットワークの初期化に失敗しました。</translation>
    </message>
    <message>
        <source>Description Failed to create a client.</source>
        <translation>クライアントを作成できませんでした。</translation>
    </message>
    <message>
        <source>Failed to connect to the server.</source>
        <translation>サーバーに接続できませんでした。</translation>
    </message>
    <message>
        <source>Link to server successfully!</source>
        <translation>サーバーに接続しました!</translation>
    </message>
    <message>
        <source>Disconnected server successfully!</source>
        <translation>サーバーから切断しました!</translation>
    </message>
    <message>
        <source>This device is successfully connected to camera %1:%2 !</source>
        <translation>カメラ %1:%2 に接続しました!</translation>
    </message>
    <message>
        <source>This device is disconnected from camera %1:%2 !</source>
        <translation>カメラ %1:%2 から切断されました!</translation>
    </message>
</context>
<context>
    <name>NetUDPClient</name>
    <message>
        <source>Invalid port number</source>
        <translation>ポート番号が無効です</translation>
    </message>
    <message>
        <source>Invalid IP address</source>
        <translation>IPアドレスが無効です</translation>
    </message>
    <message>
        <source>Bind failed.[IP]:</source>
        <translation>バインドに失敗しました。[IP]:</translation>
    </message>
    <message>
        <source>Bind success.[IP]:</source>
        <translation>バインドしました。[IP]:</translation>
    </message>
    <message>
        <source>Shut down the server successfully!</source>
        <translation>サーバーを停止しました!</translation>
    </message>
    <message>
        <source>Send data fail.</source>
        <translation>データを送信できませんでした。</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Tip</source>
        <translation>ヒント</translation>
    </message>
    <message>
        <source>A software instance is already running! The current instance will be closed.</source>
        <translation>ソフトウェアはすでに起動しています。このインスタンスは終了します。</translation>
    </message>
</context>
<context>
    <name>ToolBar</name>
    <message>
        <source>ToolBar</source>
        <translation>ToolBar</translation>
    </message>
</context>
</TS>
