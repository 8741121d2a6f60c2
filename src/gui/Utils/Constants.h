// Text constants shared by every unit of Tavrin. Each unit gets its own copy,
// made during static initialisation, so no unit depends on another's order.
#pragma once

#include <QStandardPaths>
#include <QString>

// Paths and files
static const QString HOME_PATH = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
// These copies rely on HOME_PATH standing above them: within one unit, statics are initialised in
// the order they are defined. They are set before main() runs, when no QCoreApplication exists
// yet, which suits the home folder because it does not depend on the application's name.
static const QString USER_HOME_PATH = HOME_PATH;
static const QString CONFIG_HOME_PATH = HOME_PATH;
static const QString PICTURE_HOME_PATH = HOME_PATH;
// QStringLiteral lays the text out at compile time, so the copy in each unit costs one QString
// object and no heap allocation at load. The path is relative and, opened as it stands, is taken
// from the current directory.
static const QString STYLE_SHEET_FILE = QStringLiteral("Skins/Default/style.qss");
// The leading "./" is harmless to the data folder functions: QDir::cleanPath drops it, so
// dataFilePath gives "<data>/Language.ini" once a user folder is in use.
static const QString LANGUAGE_INI_FILE = QStringLiteral("./Language.ini");
static const QString QUICK_REFERENCE_CHS = QStringLiteral("..\\..\\Documentations\\Rv_Quick_Reference_Chs.pdf");
static const QString QUICK_REFERENCE_ENG = QStringLiteral("..\\..\\Documentations\\Rv_Quick_Reference_Eng.pdf");

// File dialog filters and suffixes
static const QString FILTER_ALL_FILES = QStringLiteral("All files (*)");
// In a Qt file dialog the part in brackets is the pattern that selects files, and the text before
// it is only the label. Translating the label is fine, but the pattern must stay.
static const QString FILTER_XML_FILES = QStringLiteral("Xml files (*.xml)");
// Held without the dot, the form QFileInfo::suffix() returns, so the two compare directly; a file
// name built from it needs the dot added.
static const QString SUFFIX_XML = QStringLiteral("xml");
static const QString FILTER_ZIP_FILES = QStringLiteral("Zip files (*.zip)");
static const QString SUFFIX_ZIP = QStringLiteral("zip");
static const QString FILTER_BMP = QStringLiteral("Device independent bitmap(BMP)");

// Display rates
static const QString DISPLAY_RATE_30 = QStringLiteral("30 FPS");
// The unit is part of the text, so toInt() on the whole string fails and gives 0; split the number
// off before calculating with it.
static const QString DISPLAY_RATE_60 = QStringLiteral("60 FPS");
static const QString DISPLAY_RATE_DISABLED = QStringLiteral("Disabled");

// XML user configuration
static const QString XML_ROOT = QStringLiteral("puregevpersistencefile");
// XML names are case-sensitive, so the exact spelling of these strings belongs to the file format.
// Changing one makes entries saved under the old name impossible to find by the new one.
static const QString XML_DEVICE = QStringLiteral("device");
// A default value rather than an element or key name, unlike its neighbours.
static const QString DEFAULT_IMAGE_PREFIX = QStringLiteral("Pic");
static const QString CFG_DEVICE_CTRL_VISIBILITY = QStringLiteral("deviceCtrlVisibility");
// Some keys carry a type prefix, "i" here and "str" in "strDisplayValue", while others have none.
// A key therefore cannot be worked out from its constant's name; use the constant.
static const QString CFG_ANSWER_TIMEOUT = QStringLiteral("iAnswerTimeout");
static const QString CFG_HEARTBEAT_IVAL = QStringLiteral("iHeartbeatIval");
static const QString CFG_INTER_PACKET_TIMEOUT = QStringLiteral("iInterPacketTimeout");
static const QString CFG_SINGLE_RESEND_MAX_PACK_NUM = QStringLiteral("iSingleResendMaxPackNum");
static const QString CFG_MAXIMUM_LOST_PACKET_NUM = QStringLiteral("iMaximumLostPacketNum");
static const QString CFG_STREAMING_BUFFER_COUNT = QStringLiteral("streamingBufferCount");
static const QString CFG_DISPLAY_VALUE = QStringLiteral("strDisplayValue");
static const QString CFG_IMAGE_SAVE_PATH = QStringLiteral("imageSavePath");
static const QString CFG_DISPLAY_CHUNK_DATA_ENABLE = QStringLiteral("displayChunkDataEnable");
static const QString CFG_AUTO_REFRESH_ENABLE = QStringLiteral("autoRefreshEnable");
// From here some keys begin with a capital and others do not. Keep each as it is, since a
// case-sensitive lookup of "saveAllCheck" would not find "SaveAllCheck".
static const QString CFG_SAVE_ALL_CHECK = QStringLiteral("SaveAllCheck");
static const QString CFG_SAVE_PASS_CHECK = QStringLiteral("SavePassCheck");
static const QString CFG_SAVE_FAIL_CHECK = QStringLiteral("SaveFailCheck");
static const QString CFG_SAVE_PARTIAL_CHECK = QStringLiteral("SavePartialCheck");
static const QString CFG_SAVE_TIME_CHECK = QStringLiteral("SaveTimeCheck");
static const QString CFG_TIME_CONSUMING_L = QStringLiteral("TimeConsumingL");
static const QString CFG_TIME_CONSUMING_R = QStringLiteral("TimeConsumingR");
static const QString CFG_SAVE_GRADE_CHECK = QStringLiteral("SaveGradeCheck");
static const QString CFG_WORST_GRADE = QStringLiteral("WorstGrade");
// "SnapShot" has a capital S in the middle, although the constant's name treats it as one word.
static const QString CFG_AUTO_SNAPSHOT_TIMEOUT = QStringLiteral("AutoSnapShotTimeout");
static const QString CFG_AUTO_SNAPSHOT_CHECKED = QStringLiteral("AutoSnapShotChecked");
// The capital F in "PreFix" is part of the key, so typing "imageSavePrefix" by hand names a
// different entry.
static const QString CFG_IMAGE_SAVE_PREFIX = QStringLiteral("imageSavePreFix");
static const QString CFG_IMAGE_SAVE_FILE_NAME_FORMAT = QStringLiteral("imageSaveFileNameFormat");
static const QString CFG_IMAGE_SAVE_LINE_INFO = QStringLiteral("imageSaveLineInfo");
static const QString CFG_IMAGE_SAVE_DEV_CODED_INFO = QStringLiteral("imageSaveDevCodedInfo");
static const QString CFG_IMAGE_SAVE_ONE_POP_DLG = QStringLiteral("imageSaveOnePopDlg");
static const QString CFG_FRAME_QUEUE_MAX_SIZE = QStringLiteral("FrameQueueMaxSize");
static const QString CFG_SET_PERSISTENT_IP = QStringLiteral("setPersistentIP");
static const QString CFG_IS_SHOW_CROSSHAIR = QStringLiteral("isShowCrosshair");
// The crosshair has one key for each of red, green and blue, so code that saves or loads its
// colour has to handle the three together.
static const QString CFG_RED_CROSSHAIR = QStringLiteral("RedCrosshair");
static const QString CFG_GREEN_CROSSHAIR = QStringLiteral("GreenCrosshair");
static const QString CFG_BLUE_CROSSHAIR = QStringLiteral("BlueCrosshair");
static const QString CFG_EXPORT_PICTURE_SAVE_PATH = QStringLiteral("ExportPictureSavePath");
static const QString CFG_EXPORT_PICTURE_TYPE = QStringLiteral("ExportPictureType");
static const QString CFG_SINGLE_DETECT_TIME_SHOW_ENABLE = QStringLiteral("SingleDetectTimeShowEnable");
static const QString CFG_IS_CON_SET_CAMERA_TIME_ENABLE = QStringLiteral("IsConSetCameraTimeEnable");
static const QString CFG_IS_USE_CAMERA_TIME_ENABLE = QStringLiteral("IsUseCameraTimeEnable");
static const QString CFG_CONTROL_LOCK = QStringLiteral("ControlLock");
// This is the name of the entry, not a password.
static const QString CFG_CONTROL_PASSWORD = QStringLiteral("ControlPassword");
static const QString CFG_LOG_LEVEL = QStringLiteral("LogLevel");
static const QString CFG_AUTO_RUN_VALUE = QStringLiteral("AutoRunValue");
static const QString CFG_DRIVER_SKIP_CHECK = QStringLiteral("DriverSkipCheck");
static const QString CFG_DISPLAY_CODE_FONT_SIZE = QStringLiteral("DisplayCodeFontSize");
static const QString CFG_SAVE_IMAGE_BUF_LIST_SIZE = QStringLiteral("SaveImageBufListSize");
static const QString CFG_COMM_CTRL_VISIBILITY = QStringLiteral("commCtrlVisibility");
static const QString CFG_STREAMING_AUTO_RESIZE = QStringLiteral("streamingAutoResize");
static const QString CFG_STREAMING_DEFAULT_BUFFER_SIZE = QStringLiteral("streamingDefaultBufferSize");
static const QString CFG_LOG_BUFFER_ERROR_ENABLED = QStringLiteral("logBufferErrorEnabled");
static const QString CFG_LOG_BUFFER_ALL_ENABLED = QStringLiteral("logBufferAllEnabled");
static const QString CFG_LOG_EVENTS_ENABLED = QStringLiteral("logEventsEnabled");
static const QString CFG_LOG_GENICAM_ENABLED = QStringLiteral("logGenIcamEnabled");
static const QString CFG_LOG_FILE_NAME = QStringLiteral("logFileName");
// The key ends in "ThroughPut" with a capital P, unlike the single word in the constant's name.
static const QString CFG_IMAGE_AVERAGE_THROUGHPUT = QStringLiteral("imageAverageThroughPut");
static const QString CFG_IMAGE_ONE_OUT_OF = QStringLiteral("imageOneOutOf");
static const QString CFG_IMAGE_SAVE_THROTTLE_OPTION = QStringLiteral("imageSaveThrottleOption");
static const QString CFG_IMAGE_MAX_RATE = QStringLiteral("imageMaxRate");

// Tool-tip markup
static const QString TIP_BOLD_BEGIN = QStringLiteral("<b><font color='#000000'>");
// Closes the tags of TIP_BOLD_BEGIN in reverse order, font before b, so the two constants have to
// be used as a pair.
static const QString TIP_BOLD_END = QStringLiteral("</font></b>");
// Text put between these markers is parsed as rich text. A value that may contain "<" or "&" needs
// toHtmlEscaped() first, or part of it can vanish from the tip.
static const QString TIP_PLAIN_BEGIN = QStringLiteral("<font color = '#000000'>");
static const QString TIP_PLAIN_END = QStringLiteral("</font>");
static const QString TIP_LINE_BREAK = QStringLiteral("<br>");

// Tool-tip labels
static const QString TIP_FEATURE_NAME = QStringLiteral("Feature Name: ");
// The trailing space belongs to the label, so a value can be appended directly: TIP_TYPE +
// NODE_TYPE_FLOAT gives "Type: Float".
static const QString TIP_TYPE = QStringLiteral("Type: ");
static const QString TIP_NAME_SPACE = QStringLiteral("Name Space: ");
static const QString TIP_VISIBILITY = QStringLiteral("Visibility: ");
static const QString TIP_STREAMABLE = QStringLiteral("Streamable: ");
static const QString TIP_SELECTOR = QStringLiteral("Selector: ");
static const QString TIP_ENUM_ENTRY_NAME = QStringLiteral("Enum Entry Name: ");
static const QString TIP_ENUM_ENTRY_VALUE = QStringLiteral("Enum Entry Value: ");
static const QString TIP_ENUM_DISPLAY_NAME = QStringLiteral("Enum Display Name: ");
static const QString TIP_CATEGORY_NAME = QStringLiteral("Category Name: ");
static const QString TIP_MIN = QStringLiteral("Min: ");
static const QString TIP_MAX = QStringLiteral("Max: ");
static const QString TIP_INCREMENT = QStringLiteral("Increment: ");
static const QString TIP_LENGTH = QStringLiteral("Length:");
// A unit that follows a number, hence the leading space: "64" + TIP_BYTES gives "64 Bytes".
static const QString TIP_BYTES = QStringLiteral(" Bytes");
static const QString TIP_MAX_LENGTH = QStringLiteral("Max Length: ");

// GenICam node type names
static const QString NODE_TYPE_INTEGER = QStringLiteral("Integer");
static const QString NODE_TYPE_FLOAT = QStringLiteral("Float");
// The short form is the whole string, so a comparison with "Boolean" fails.
static const QString NODE_TYPE_BOOL = QStringLiteral("Bool");
static const QString NODE_TYPE_COMMAND = QStringLiteral("Command");
static const QString NODE_TYPE_ENUMERATION = QStringLiteral("Enumeration");
static const QString NODE_TYPE_CATEGORY = QStringLiteral("Category");
// The braces are part of the string; a comparison with plain "Register" fails.
static const QString NODE_TYPE_REGISTER = QStringLiteral("{Register}");
static const QString NODE_TYPE_STRING = QStringLiteral("String");

// Name-space and mode words, booleans, feature and mode names
static const QString TEXT_CUSTOM = QStringLiteral("Custom");
static const QString TEXT_SIMPLE = QStringLiteral("Simple");
static const QString TEXT_STANDARD = QStringLiteral("Standard");
// Capitalised, whereas QVariant turns a bool into "true" or "false". Comparing the two forms needs
// Qt::CaseInsensitive.
static const QString TEXT_TRUE = QStringLiteral("True");
static const QString TEXT_FALSE = QStringLiteral("False");
static const QString FEATURE_ACQUISITION_MODE = QStringLiteral("AcquisitionMode");
// In GenICam's standard feature naming this count applies when AcquisitionMode is "MultiFrame".
// Feature names are matched exactly, without spaces, so they are not text to translate.
static const QString FEATURE_ACQUISITION_FRAME_COUNT = QStringLiteral("AcquisitionFrameCount");
static const QString FEATURE_ACQUISITION_STATUS = QStringLiteral("AcquisitionStatus");
static const QString FEATURE_GAIN_AUTO = QStringLiteral("GainAuto");
static const QString FEATURE_IMAGE_FORMAT_CONTROL = QStringLiteral("ImageFormatControl");
static const QString FEATURE_TRIGGER_MODE = QStringLiteral("TriggerMode");
static const QString FEATURE_USER_OUTPUT_VALUE = QStringLiteral("UserOutputValue");
// This and "SingleFrame" are entries of the AcquisitionMode enumeration, not features themselves.
static const QString ACQUISITION_MULTI_FRAME = QStringLiteral("MultiFrame");
static const QString ACQUISITION_SINGLE_FRAME = QStringLiteral("SingleFrame");
static const QString WARN_BUFFER_OVERRIDE = QStringLiteral("WARN_BUFFER_OVERRIDE");

// Stream errors
static const QString ERROR_STREAM_CHANNEL_ERROR = QStringLiteral("ERROR_STREAM_CHANNEL_ERROR");
// Here the text differs from the constant's name: it has spaces and no ERROR_ prefix. Compare with
// the constant, not with its name typed out.
static const QString ERROR_NOT_SUPPORTED_IMAGE_FORMAT = QStringLiteral("NOT SUPPORTED IMAGE FORMAT");

// Stream statistics: captions and keys, same order
static const int STREAM_STATISTICS_COUNT = 18;
// An index means the same statistic here and in STREAM_STATISTICS_KEYS: index 1 is "Acquisition
// (FPS)" here and "AcquisitionFPS" there. Insert, remove or move an entry in both arrays and
// adjust the count. An entry too many does not compile, but one too few does, leaving an empty
// string at the end.
static const QString STREAM_STATISTICS_CAPTIONS[STREAM_STATISTICS_COUNT] = {
    QStringLiteral("Device"),
    QStringLiteral("Acquisition (FPS)"),
    QStringLiteral("Bandwidth (Mbps)"),
    QStringLiteral("Received Images"),
    QStringLiteral("Lost Blocks"),
    QStringLiteral("Override Blocks"),
    QStringLiteral("Error Images"),
    QStringLiteral("LOST_PACKET_BLOCK"),
    QStringLiteral("TOO_MANY_CONSECUTIVE_RESENDS_BLOCK"),
    QStringLiteral("TOO_MANY_LOST_PACKET_BLOCK"),
    QStringLiteral("MISSING_BLOCK_ID"),
    QStringLiteral("LOST_PACKET"),
    QStringLiteral("RESEND_PACKET"),
    QStringLiteral("RECOVERED_PACKET"),
    QStringLiteral("RESEND_REQUEST"),
    QStringLiteral("REDUNDANT_PACKET"),
    QStringLiteral("INVALID_FORMAT_PACKET"),
    QStringLiteral("All"),
};
// Only indexes 1 to 6 differ from the captions, by their spaces and brackets; index 0 and indexes
// 7 to 17 hold the same text in both arrays.
static const QString STREAM_STATISTICS_KEYS[STREAM_STATISTICS_COUNT] = {
    QStringLiteral("Device"),
    QStringLiteral("AcquisitionFPS"),
    QStringLiteral("BandwidthMbps"),
    QStringLiteral("ReceivedImages"),
    QStringLiteral("LostBlocks"),
    QStringLiteral("OverrideBlocks"),
    QStringLiteral("ErrorImages"),
    QStringLiteral("LOST_PACKET_BLOCK"),
    QStringLiteral("TOO_MANY_CONSECUTIVE_RESENDS_BLOCK"),
    QStringLiteral("TOO_MANY_LOST_PACKET_BLOCK"),
    QStringLiteral("MISSING_BLOCK_ID"),
    QStringLiteral("LOST_PACKET"),
    QStringLiteral("RESEND_PACKET"),
    QStringLiteral("RECOVERED_PACKET"),
    QStringLiteral("RESEND_REQUEST"),
    QStringLiteral("REDUNDANT_PACKET"),
    QStringLiteral("INVALID_FORMAT_PACKET"),
    QStringLiteral("All"),
};

// Work models (title bar, device chooser, central area) and page buttons (title bar).
#include <QMetaType>

// Fixed underlying type: a model number from a signal argument or stored setting may lie
// outside 0-3, and every int must stay a defined value (such models count as configuration).
enum EN_WORK_MODEL : int {
    // The numbers are written out because a model may arrive as a plain int from a stored setting;
    // renumbering would change what a saved value selects.
    WORK_MODEL_NORMAL = 0,       // live video only
    WORK_MODEL_QUICK = 1,        // quick configuration
    WORK_MODEL_EXPERT = 2,       // expert configuration
    // A converted 7 stays 7 and equals none of the four names, so a switch over the models needs a
    // default branch.
    WORK_MODEL_MULTI_DEVICE = 3, // multi-device configuration
};

// Without a fixed underlying type the enum is only sure to hold what its largest value needs: 11
// takes four bits, so 0 to 15. Check an int from elsewhere before converting it.
enum EN_BUTTON_TYPE {
    BUTTON_DEVICE_LIST = 0,
    BUTTON_SCAN_SETTING = 1,
    BUTTON_CODE_READING_SETTING = 2,
    BUTTON_COMMUNICATION_SETTING = 3,
    BUTTON_TRIGGER_SETTING = 4,
    BUTTON_OUTPUT_SETTING = 5,
    BUTTON_CFG_MANAGEMENT = 6,
    BUTTON_EXIT_CONFIG = 7,
    BUTTON_FULL_PARAM = 8,
    BUTTON_ONE_KEY_SETTING = 9,
    BUTTON_TUNE_MODEL = 10,
    BUTTON_AUTO_TUNE = 11,
};

// Lets a QVariant hold the type, and has to follow the complete enum outside any namespace. Queued
// connections also need the run-time registration under the name the signals use, which
// registerWorkModelMetaTypes does.
Q_DECLARE_METATYPE(EN_WORK_MODEL)
Q_DECLARE_METATYPE(EN_BUTTON_TYPE)

// Registers both for queued connections; cheap to call more than once.
void registerWorkModelMetaTypes();
