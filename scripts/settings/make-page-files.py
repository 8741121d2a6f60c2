#!/usr/bin/env python3
"""Writes the ten page description files of resources/Conf from the layouts below."""
import json
import os
import sys

CONF = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "Conf")


def grid(*rows):
    """rows of (left entry, right entry); None leaves a cell empty."""
    out = {}
    for x, row in enumerate(rows):
        for y, entry in enumerate(row):
            if entry:
                out[entry] = {"x": x, "y": y}
    return out


def gens(v12, v13, v14):
    return {"V1.2": v12, "V1.3": v13, "V1.4": v14}


# ---------------------------------------------------------------- list form
acq = ["ExposureTime", "GainRaw", "FocusPosition:Lock", "TarLuma", "FocusMeterMode", "AutoFocus", "AutoTune"]
light = ["LightSelector", "LightMode", "LightBrightness", "InnerLightMode"]
auto_optimize = {"GroupOrder": ["AcquisitionControl", "LightControl"],
                 "General": {"AcquisitionControl": acq, "LightControl": light}}

image_v14 = {"GroupOrder": ["ImageFormatControl", "AcquisitionControl", "TimeSyncControl"],
             "General": {"ImageFormatControl": ["PixelFormat", "HorizontalFlip", "VerticalFlip", "ImageMirror"],
                         "AcquisitionControl": ["AcquisitionFrameRate", "ExposureMeterMode", "Gamma", "GainRaw"],
                         "TimeSyncControl": ["TimeSyncMode", "NTPServerIPAddress", "NTPSynInterval", "NTPSynTimeZone",
                                             "NTPEnableCyclicSyn"]}}
image_v12 = {"GroupOrder": ["ImageFormatControl", "AcquisitionControl"],
             "General": {"ImageFormatControl": ["PixelFormat", "ImageMirror"],
                         "AcquisitionControl": ["AcquisitionFrameRate", "ExposureMeterMode", "Gamma"]}}

bar = ["BarCodeDeCodeNum", "BarCodeDeCodeTimeOut", "BarCodeColor", "CODE128Enable", "EAN13Enable", "CODE39Enable",
       "ITF25Enable"]
matrix = ["DecodeNum", "DeCodeTimeOut", "CodeColor", "QREnable", "DMEnable"]
region = ["CodeRegionMatchEnable", "CodeRegionMatchRegionNum", "CodeRegionMatchCriterion",
          "CodeRegionUserName:NOKeyboard", "CodeRegionGoodReadString:KB_Result", "CodeRegionNoReadString",
          "ResultStatistics"]
algorithm_general = {"BarCode": bar, "MatrixCode": matrix, "CodeRegionControl": region}
algorithm_v14 = {"GroupOrder": ["BarCode", "MatrixCode", "CodeRegionControl"],
                 "General": algorithm_general,
                 "SRG3-CR readers": {"decoding": {"BarCode": ["BarCodeDeCodeNum", "BarCodeDeCodeTimeOut",
                                                              "BarCodeColor", "ISO15416Enable", "CODE128Enable"]}}}
algorithm_v13 = {"GroupOrder": ["BarCode", "MatrixCode", "CodeRegionControl"], "General": algorithm_general}
algorithm_v12 = {"GroupOrder": ["BarCode", "MatrixCode"],
                 "General": {"BarCode": bar[:4], "MatrixCode": matrix[:3] + ["QREnable"]}}

# ---------------------------------------------------------------- grid form
ethernet = grid(("TransferEnable", "TransferProtocol"),
                ("TransferServerIPAddress", "TransferServerPort"),
                ("TransferResultFormat:KB_Result", None),
                ("TransferHeader:KB_Special", "TransferTail:KB_Special"))
trigger_cmd = grid(("TransCmdTriggerEnable", None),
                   ("CmdTriggerString&CmdTriggerSource&&StartCmd", "CmdTriggerString&CmdTriggerSource&&StopCmd"))
comm_select = grid(("CommSelector", None),
                   ("CommEnable&CommSelector&&TCPServer", "CommPort&CommSelector&&TCPServer"),
                   ("config&CommSelector&&TCPClient", None),
                   ("CommEnable&CommSelector&&TCPClient", "CommPort&CommSelector&&TCPClient"))
ethernet_file = gens(
    {"GroupOrder": ["EthernetControl", "TransCmdTriggerCtl"],
     "General": {"EthernetControl": ethernet, "TransCmdTriggerCtl": trigger_cmd}},
    {"GroupOrder": ["EthernetControl", "CommunicationControl"],
     "General": {"EthernetControl": ethernet, "CommunicationControl": comm_select},
     "SRG2-CR readers": {"EthernetControl": grid(("TransferEnable", "TransferProtocol"),
                                                 ("TransferServerIPAddress", "TransferServerPort"),
                                                 ("TransferResultFormat:KB_Result", None))}},
    {"GroupOrder": ["EthernetControl", "CommunicationControl"],
     "General": {"EthernetControl": ethernet, "CommunicationControl": comm_select}})

serial = grid(("UartEnable", "UartBaudRate"), ("UartDataBits", "UartStopBits"), ("UartParity", None),
              ("UartResultFormat:KB_Result", None))
serial_file = gens(*([{"GroupOrder": ["SerialControl"], "General": {"SerialControl": serial}}] * 3))

plc = grid(("PLCEnable", "PLCProtocol"), ("PLCServerIPAddress", "PLCServerPort"),
           ("PLCRegisterAddress", "PLCHeartbeatInterval:Lock"))
plc_file = gens(*([{"GroupOrder": ["PLCControl"], "General": {"PLCControl": plc}}] * 3))

ftp_new = grid(("ImageStoreFileNamePattern:KB_Format", "ImageStoreCondition"),
               ("ImageStoreServerIPAddress", "ImageStoreServerPort"), ("ImageStoreUserName", None))
ftp_old = grid(("ImageStoreEnable", "ImageStoreCondition"),
               ("ImageStoreServerIPAddress", "ImageStoreServerPort"),
               ("ImageStoreUserName", "ImageStoreFileNamePattern:KB_Format"))
ftp_file = gens({"GroupOrder": ["FTPControl"], "General": {"FTPControl": ftp_old}},
                {"GroupOrder": ["FTPControl"], "General": {"FTPControl": ftp_new}},
                {"GroupOrder": ["FTPControl"], "General": {"FTPControl": ftp_new}})

netbuilding = grid(("NBEnable", "NBRole"), ("NBMasterIPAddress", "NBDeviceNum"), ("NBTimeout", "GevMACAddress"))
netbuilding_file = gens(*([{"GroupOrder": ["NetBuildingControl"],
                            "General": {"NetBuildingControl": netbuilding}}] * 3))

bar_rules = grid(("BarCodeLengthFilterEnable", "CodeAngleFilterSelector"),
                 ("BarCodeLengthMin", "BarCodeLengthMax"),
                 ("RegularExpSelector", None),
                 ("RegularExpEnable&RegularExpSelector&&Rule1", "RegularExpString&RegularExpSelector&&Rule1:KB_Special"),
                 ("config&RegularExpSelector&&Rule2", None),
                 ("RegularExpEnable&RegularExpSelector&&Rule2", "RegularExpString&RegularExpSelector&&Rule2:KB_Special"))
matrix_rules = grid(("MatrixCodeLengthFilterEnable", None), ("MatrixCodeLengthMin", "MatrixCodeLengthMax"))
output = grid(("ResultOutputFormat:KB_Result", "NoReadOutputString:KB_Special"))
data_general = {"BarCodeResuleFilterRules": bar_rules, "MatrixCodeResuleFilterRules": matrix_rules,
                "ResultFilterControl": output}
data_file = gens({"GroupOrder": ["BarCodeResuleFilterRules", "ResultFilterControl"], "General": data_general},
                 {"GroupOrder": ["BarCodeResuleFilterRules", "MatrixCodeResuleFilterRules", "ResultFilterControl"],
                  "General": data_general},
                 {"GroupOrder": ["BarCodeResuleFilterRules", "MatrixCodeResuleFilterRules", "ResultFilterControl"],
                  "General": data_general})

lines = grid(("DigitalIOControl", None),
             ("LineSelector", None),
             ("LineMode&LineSelector&&Line0", "LineDebounceTime&LineSelector&&Line0:Lock"),
             ("config&LineSelector&&Line1", None),
             ("LineMode&LineSelector&&Line1", "LineSource&LineSelector&&Line1"),
             ("LineInverter&LineSelector&&Line1", None),
             ("config&LineSelector&&Line2", None),
             ("LineMode&LineSelector&&Line2", "LineSource&LineSelector&&Line2"))
trigger = grid(("TriggerType", "TriggerSource"), ("config", None), ("TriggerSoftware", None))
io_file = gens(*([{"GroupOrder": ["AcquisitionControl", "DigitalIOControl"],
                   "General": {"AcquisitionControl": trigger, "DigitalIOControl": lines}}] * 3))

FILES = {
    "AutoOptimizeConfig.ui": gens(auto_optimize, auto_optimize, auto_optimize),
    "ImageDetailedConfig.ui": gens(image_v12, image_v14, image_v14),
    "AlgorithmDetailedConfig.ui": gens(algorithm_v12, algorithm_v13, algorithm_v14),
    "EthernetTConfig.ui": ethernet_file,
    "SerialConfig.ui": serial_file,
    "PLCConfig.ui": plc_file,
    "FTPConfig.ui": ftp_file,
    "NetBuildingConfig.ui": netbuilding_file,
    "DataProcessConfig.ui": data_file,
    "IOControlConfig.ui": io_file,
}

if __name__ == "__main__":
    for name, content in FILES.items():
        with open(os.path.join(CONF, name), "w", encoding="utf-8") as f:
            json.dump(content, f, ensure_ascii=False, indent=1)
            f.write("\n")
    sys.exit(0)
