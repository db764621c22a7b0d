#pragma once
// The LX-160 delay synchroniser panel: left and right delay with step
// buttons, output gain, bypass and mutes on the controls view; source, delay
// units, channels, input peak, video format, sample rate and width on the
// setup view; front-panel lock, factory reset and firmware upload. Every
// change goes to the unit at once as its own command.
#include "panels/shell/serialpanel.h"

#include <QLabel>

#include <memory>

class QComboBox;
class QToolButton;
class TdxfCheckBox;
class TzSlideBar;

// A label that acts on a click (the quick-set marks beside the fader).
class TLX160ClickLabel : public TPanelClickLabel {
    Q_OBJECT
public:
    using TPanelClickLabel::TPanelClickLabel;
};

class TLX160Frm : public TSerialPanel {
    Q_OBJECT
public:
    TLX160Frm(QWidget* owner, bool factory, EngineClock* clock = nullptr);
    ~TLX160Frm() override;

    static EnginePolicy Policy();
    static UploadParams Upload();

    QWidget* MainPanel;
    QWidget* SetupPanel;
    TzSlideBar* sbOutputGain;
    QLabel* lblVolume;
    TLX160ClickLabel* lblVol30;
    TLX160ClickLabel* lbl6;
    TLX160ClickLabel* lbl0;
    QLineEdit* edtLeft;
    QLineEdit* edtRight;
    QLabel* lblLeft;
    QLabel* lblRight;
    QLabel* lblLeftUnits;
    QLabel* lblRightUnits;
    QList<QToolButton*> LeftButtons;   // lp1000 .. lm1000, l0
    QList<QToolButton*> RightButtons;  // rp1000 .. rm1000, r0
    TdxfCheckBox* cbBypass;
    TdxfCheckBox* cbDigMute;
    TdxfCheckBox* cbAnaMute;
    QComboBox* cbSource;
    QComboBox* cbDelayUnits;
    QComboBox* cbChannels;
    QComboBox* cbPeak;
    QComboBox* cbFormat;
    QComboBox* cbSample;
    QComboBox* cbWidth;
    QAction* Settings1;
    QAction* ResettoDefaults1;
    QAction* Controls1;

public slots:
    void UploadChanges1Click() override;
    void ShowView(int view) override;
    void ResettoDefaults1Click();
    void sbOutputGainChange();
    void FocusTimerTimer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void PaintFormImage(QImage& picture) override;

private:
    void buildForm();
    void buildMenu();
    void buildSetupList(QComboBox*& combo, const char* name, const char* caption, const QStringList& items,
                        const char* word, int row);
    void stepDelay(int channel, int step);
    void sendDelayText(int channel, const QString& text);
    void updateChannelLayout();
    Verdict parseStatus(const QString& line);

    std::unique_ptr<EngineTimer> m_focusTimer;
    QLabel* m_infoTitle = nullptr;
    QLabel* m_mainImage = nullptr;
    QLabel* m_setupImage = nullptr;
};
