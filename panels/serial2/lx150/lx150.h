#pragma once
// The LX-150 four-channel digital mixer panel, the LX-140's twin: in place
// of delays a 4 x 4 mixing matrix (which inputs feed each output), an
// attenuation for each input and a gain for each output. The Status page
// follows the unit's gains (the input attenuations and the matrix only in
// local control, where the user cannot set them); the Unit Setup page sets
// the matrix in serial control.
#include "panels/serial2/common/lx14xpanel.h"

#include <array>
#include <optional>

class QLineEdit;

class TLX150Frm : public TLX14xFrm {
    Q_OBJECT
public:
    // The LX-150's settings fields after the base ones: the matrix bytes of
    // outputs 1 and 2 (29-30) and of outputs 3 and 4 (32-33), each holding
    // the first output's nibble in bits 0-3 (bit 0 input 1 .. bit 3 input 4).
    enum Field { Matrix12 = kBaseFieldCount, Matrix34 };

    TLX150Frm(QWidget* owner, bool factory, EngineClock* clock = nullptr);
    ~TLX150Frm() override;

    static EnginePolicy Policy();
    static UploadParams Upload();

    // An input's attenuation text for a gain byte: "INF" for 0, else
    // -trunc(20 log10(g / 255)) dB.
    static QString AttenuationText(int gainByte);
    // The gain byte sent for an attenuation of x dB: 256 x 10^(-x/20) - 2,
    // truncated, at least 0; nullopt above 48 dB (sent as 0, shown "INF").
    static std::optional<int> GainByteFor(int attenuationDb);

    int outputGainByte() const { return m_outputGains; }
    // The matrix box of output o and input i, both from 1.
    TdxfCheckBox* matrixBox(int output, int input) const;
    // The nibble of an output (from 1) as its boxes show it.
    int outputNibble(int output) const;

    // Status page.
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QLineEdit* Edit4;
    QComboBox* ComboBox2;
    QComboBox* ComboBox3;
    QComboBox* ComboBox4;
    QComboBox* ComboBox5;
    // Unit Setup page, "3. Mix Matrix": CheckBox1 .. CheckBox16.
    std::array<TdxfCheckBox*, 16> matrix{};

public slots:
    void DecodeStatus(const QString& line) override;
    void SourceMainComboChange(QComboBox* box) override;
    void CheckBox17Click(TdxfCheckBox* box) override;
    void CheckBox1Click(TdxfCheckBox* box);
    void ComboBox2Change(QComboBox* box);
    // CR in an attenuation edit: its gain command.
    void Edit1Return(QLineEdit* edit);

protected:
    void sourcesApplied(bool auxChanged) override;
    void stereoApplied(bool on) override;
    void enableSetup(bool on) override;
    QList<TdxfCheckBox*> glyphBoxes() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildStatusPage();
    void buildSetupPage();
    void applyMatrix(int field, int firstOutput);
    QList<QLineEdit*> edits() const { return {Edit1, Edit2, Edit3, Edit4}; }
    QList<QComboBox*> outputGains() const { return {ComboBox2, ComboBox3, ComboBox4, ComboBox5}; }

    int m_outputGains = 0;
    bool m_firstStatus = true;
    int m_monitorIndex = 0;
};
