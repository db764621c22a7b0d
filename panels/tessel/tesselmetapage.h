#pragma once
// The TESSEL panel's two Dolby metadata pages ("Dolby E Metadata" and
// "Dolby Digital Metadata"): their labels laid out from the report's rows,
// the "DDV:", "DDM:" and "DM2:" replies shown on them, the two gain
// readouts, the refresh buttons and the printed report. Only one of the two
// tabs is visible at a time, the one of the input's format.
#include <QObject>
#include <QStringList>

class QLabel;
class QWidget;
class TTesselFrm;
class TzcFancyButton;

class TesselMetaPages : public QObject {
    Q_OBJECT
public:
    TesselMetaPages(TTesselFrm* panel, QWidget* dolbyE, QWidget* dolbyD);

    // Replies to the head of their word; false leaves the head waiting.
    bool ParseDDV(const QString& reply);
    bool ParseDDM(const QString& reply);
    bool ParseDM2(const QString& reply);
    // The RF-mode and line-mode readouts (also from the status reply).
    void ShowCompr(int word);
    void ShowDynrng(int word);

    void btnDolbyERefreshClick();
    void zcDolbyEPrintBtnClick();

    // A label of either page by its name (null when there is none).
    QLabel* label(const QString& name) const;
    bool comprPresent() const { return ComprPresent; }
    bool dynrngPresent() const { return DynrngPresent; }
    int channelMode() const { return DolbyChannelMode; }
    // The lines of the last report built (kept after a cancelled dialog).
    const QStringList& reportLines() const { return MetaPrintForm; }

    TzcFancyButton* zDolbyEMetaRefresh = nullptr;
    TzcFancyButton* zDolbyDMetaRefresh = nullptr;
    TzcFancyButton* zcDolbyEPrintBtn = nullptr;
    TzcFancyButton* zcDolbyDPrintBtn = nullptr;

private:
    void buildPage(QWidget* page, bool dolbyE);
    int tabOf(QWidget* page) const;

    TTesselFrm* m_panel;
    QWidget* m_dolbyE;
    QWidget* m_dolbyD;
    int DolbyChannelMode = 0;
    bool ComprPresent = false;
    bool DynrngPresent = false;
    QStringList MetaPrintForm;
};
