#pragma once
// The LX-140 four-channel digital delay panel: the unit's locks, presence,
// sync and delays on the Status page, its sources, sync, delays, monitor
// output and options on the Unit Setup page (set from the PC while the unit
// is in serial control), and the link, firmware upload and factory serial
// number on the Misc page.
//
// The delay section shows and sets each channel's delay in samples,
// milliseconds, fields, frames or lines of a video standard (or of a frame
// rate, while the unit is in its other reference mode). The arithmetic is in
// lx140delay.h; this form applies it. A value that cannot be computed (no
// sample rate, no standard) shows "—" and sends nothing.
#include "panels/serial2/common/lx14xpanel.h"
#include "panels/calc/lx140delay.h"

#include <array>
#include <memory>

class EngineTimer;
class QLineEdit;
class TzGauge;

class TLX140Frm : public TLX14xFrm {
    Q_OBJECT
public:
    // The LX-140's settings fields after the base ones.
    enum Field {
        Standard = kBaseFieldCount,   // 29-30, hexadecimal: standard and delay units
        SelectedInput,                // 32-33, decimal 0..4
        Flag1, Delay1,                // 35; 36-40 (five hexadecimal digits, samples)
        Flag2, Delay2,                // 42; 43-47
        Flag3, Delay3,                // 49; 50-54
        Flag4, Delay4,                // 56; 57-61
        FlagAll, DelayAll,            // 63; 64-68
    };

    TLX140Frm(QWidget* owner, bool factory, EngineClock* clock = nullptr);
    ~TLX140Frm() override;

    static EnginePolicy Policy();
    static UploadParams Upload();

    int minimumA() const { return m_minimum[0]; }
    int minimumB() const { return m_minimum[1]; }
    // The channel's delay in samples as the panel remembers it.
    double rememberedDelay(int channel) const { return m_remembered.at(size_t(channel)); }
    bool delaysSeen() const { return m_delaysSeen; }
    // What the conversions see now.
    Lx140::DelayContext context() const;

    // Status page.
    QLabel* lblDelay1;
    QLabel* lblDelay2;
    QLabel* lblDelay3;
    QLabel* lblDelay4;
    QLabel* Label50;
    QLabel* lblFramesPerSec;
    QLabel* lblFieldsPerSec;
    QLabel* lblLinesPerSec;
    QLabel* lblSamplesPerFrame;
    QLabel* Label15;

    // Unit Setup page, "3. Delay Setup".
    QComboBox* ChannelCBox;
    QLabel* Label5;
    QComboBox* VideoStandardCBox;
    QComboBox* DelayUnitsCBox;
    QLineEdit* DelayEdit;
    TzcFancyButton* UpBtn;
    TzcFancyButton* DnBtn;
    TzcFancyButton* ApplyDelayBtn;
    TzGauge* DelayGauge;
    EngineTimer* IncDecTimer() const { return m_incDec.get(); }

public slots:
    void DecodeStatus(const QString& line) override;
    void FillVideoStandards(bool video);
    void ShowFrameInfo();
    void ShowDelayLabels();
    void SendDelay(int a, int b);

    void ChannelCBoxChange();
    void VideoStandardCBoxChange();
    void DelayUnitsCBoxChange();
    void DelayEditEnter();
    // False when the text was refused (and put back).
    bool DelayEditExit();
    void UpBtnMouseDown();
    void UpBtnMouseUp();
    void DnBtnMouseDown();
    void DnBtnMouseUp();
    void IncDecTimerTimer();
    void ApplyDelayBtnClick();

protected:
    bool heldWhilePending(int field) const override;
    void settingsTaken() override;
    void controlModeApplied(bool serial) override;
    void sourcesApplied(bool auxChanged) override;
    void sampleRateApplied() override;
    void sampleRateChosen() override;
    void enableSetup(bool on) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildStatusPage();
    void buildSetupPage();
    QLabel* delayLabel(int input) const;
    void setDelayText(const QString& text);
    // The value in the delay edit; nullopt when it holds no number.
    std::optional<double> editValue() const;
    void step(bool up);
    void applyStandardByte();
    int selectedInputField() const;
    // The received delay flag of a channel.
    bool flag(int channel) const;
    void showDelay(int input);
    void showAllInputsDelay();

    std::array<int, 2> m_minimum{};
    std::array<double, Lx140::kChannelCount> m_remembered{};
    int m_flagsTaken = 0;
    bool m_firstStatus = true;
    bool m_delaysSeen = false;
    bool m_listVideo = false;
    bool m_firstFill = true;
    double m_step = 1;
    int m_ticks = 0;
    bool m_up = false;
    QString m_enteredText = QStringLiteral("0.0");
    std::unique_ptr<EngineTimer> m_incDec;
};
