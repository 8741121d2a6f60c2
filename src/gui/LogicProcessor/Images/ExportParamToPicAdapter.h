// Exports the parameters in which a camera's current configuration differs from
// its "Default" user set as code pictures (Data Matrix, QR or PDF417).
#pragma once

#include "LogicProcessor/Device/ParamInfo.h"

#include <QDateTime>
#include <QImage>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class CCameraDevice;
class CConfiguration;
struct SCodeGenImage;

// Receives the outcome of an export: code 0 success, 1 failure, with a message.
// Called on the exporting thread; the receiver only stores what it gets.
class IExportResultReceiver {
public:
    virtual ~IExportResultReceiver() = default;
    virtual void onExportResult(int code, QString message) = 0;
};

using ParamRecords = std::vector<SParamInfo>;
using ParamGroups = std::vector<std::vector<SParamInfo>>;

class CExportParamToPicAdapter : public QObject {
    Q_OBJECT
public:
    // config: where ExportPictureType is read (the program's configuration when null).
    explicit CExportParamToPicAdapter(IExportResultReceiver* owner, CConfiguration* config = nullptr);

    void setDevice(CCameraDevice* device);
    void setSavePath(const QString& folder);
    // Runs the export; false when it failed or found nothing to export.
    bool exportToPicture();
    bool getDeviceParam();
    bool getParamTable(CCameraDevice* device);

    // Waits between camera steps and pictures, and the time in picture names.
    void setSleepFunction(std::function<void(int ms)> sleep) { m_sleep = std::move(sleep); }
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

    // --- the export's steps
    bool parseParamTable(const QString& text);
    // Compares the current with the default read; fills the pages (with headers)
    // and the differing records, and writes "./DiffTable.txt".
    void getDiffTxtList(const ParamRecords& curPlain, const ParamGroups& curGroups, const ParamRecords& defPlain,
                        const ParamGroups& defGroups, QStringList& pages, ParamRecords& diffs);
    void compareParams(const ParamRecords& curPlain, const ParamRecords& defPlain, QStringList& boolTexts,
                       QStringList& enumTexts, QStringList& otherTexts, ParamRecords& diffs);
    void compareSelectorParams(const ParamGroups& curGroups, const ParamGroups& defGroups, QStringList& selectorTexts,
                               ParamRecords& diffs);
    const std::vector<SParamInfo>* findSelectorGroup(const ParamGroups& defGroups, const SParamInfo& selector) const;
    // Item texts to pages of at most the text limit (items are never split), each
    // framed by STX, its "total:/index:" header and ETX.
    QStringList splitDiffTxt(const QStringList& texts) const;
    bool restoreUserSet(const QString& userSet);
    bool generatePicture(const QString& page);

    static bool equalItem(const SParamInfo& a, const SParamInfo& b);
    static QString getItemTxt(const QString& code, const SParamInfo& info);
    static QImage dataToImage(const SCodeGenImage* image);

    const QMap<QString, QString>& paramTable() const { return m_paramTable; }
    int textLimit() const { return m_textLimit; }
    QString savePath() const { return m_savePath; }

private:
    void report(int code, const QString& message);
    // First code, in ascending order, whose feature name is `name`.
    bool codeOfFeature(const QByteArray& name, QString& code) const;

    IExportResultReceiver* m_owner;
    CConfiguration* m_config;
    CCameraDevice* m_device = nullptr;
    QMap<QString, QString> m_paramTable;
    // Which camera the table was read from.
    CCameraDevice* m_tableDevice = nullptr;
    QString m_tableCameraKey;
    QString m_tableModel;
    const QStringList m_excluded;
    const QStringList m_groupSelectors;
    QString m_savePath;
    int m_textLimit = 235;
    int m_pictureType = 0;
    std::function<void(int)> m_sleep;
    std::function<QDateTime()> m_now;
};
