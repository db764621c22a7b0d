#pragma once
// The parts of the TESSEL panel's System options, User EQ and Audio Delay
// pages, named as their objectNames, with the state each page keeps. The
// pages' code is in tesselsystem.cpp, tesseleqpage.cpp and tesseldelaypage.cpp.
#include "link/engineclock.h"
#include "panels/tessel/tesselpresets.h"
#include "platform/store/inifile.h"

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class TPanelClickLabel;
class TzDivider;
class TzGauge;
class TzcFancyButton;

// System page: option boxes CB_Opt1..11 and their labels (index 0 unused),
// the factory serial-number setting.
struct TesselOptionParts {
    std::array<QCheckBox*, 12> CB_Opt{};
    std::array<TPanelClickLabel*, 12> OptLabel{};
    TzcFancyButton* SetSNumButton = nullptr;
    QLabel* SerialNumberLabel = nullptr;
    QLabel* Label5 = nullptr;
};

// User EQ page. Index b - 1 for band b.
struct TesselEqParts {
    std::array<QLineEdit*, 5> EditFreqBand{};
    std::array<QLineEdit*, 5> EditBandwidthBand{};
    std::array<QLineEdit*, 5> EditGainBand{};
    std::array<TzcFancyButton*, 5> zEnableBand{};
    std::array<QLabel*, 5> lblBand{};
    QSlider* FreqSlide = nullptr;
    QSlider* BandwidthSlide = nullptr;
    QSlider* GainSlide = nullptr;
    QComboBox* EQPresetComboBox = nullptr;
    QLineEdit* EditPresetName = nullptr;
    QLabel* lblPresetName = nullptr;
    TzcFancyButton* zPresetSave = nullptr;
    TzcFancyButton* zPresetEditSave = nullptr;
    TzcFancyButton* zPresetCancel = nullptr;
    TzcFancyButton* zPresetDelete = nullptr;
    QLabel* lblPresetSave = nullptr;
    QLabel* lblPresetEdit = nullptr;
    QLabel* lblPresetCancel = nullptr;
    QLabel* lblPresetDelete = nullptr;
    QLabel* Image13 = nullptr;
    // zLineA1..A5, zLineB1, B12, B23, B34, B45, B5, zLineC1..C5, zLineD, E, F.
    QList<TzDivider*> lines;

    int EqEditMode = 0;      // 0 normal, 1 editing, 2 naming
    int SelectedBand = 0;    // 1..5, -1 none
    QString EnteredBandText;
    tessel::EqPreset CurrentPreset;
    tessel::EqPreset SavedPreset;
    std::unique_ptr<TIniFile> EqIni;
};

// Audio Delay page.
struct TesselDelayParts {
    QComboBox* VideoStandardCBox = nullptr;
    QComboBox* DelayUnitsCBox = nullptr;
    QLineEdit* DelayEdit = nullptr;
    TzcFancyButton* UpBtn = nullptr;
    TzcFancyButton* DnBtn = nullptr;
    TzcFancyButton* ApplyDelayBtn = nullptr;
    TzGauge* DelayGauge = nullptr;
    QLabel* lblFramesPerSec = nullptr;
    QLabel* lblFieldsPerSec = nullptr;
    QLabel* lblLinesPerSec = nullptr;
    QLabel* lblSamplesPerFrame = nullptr;

    QString DelayEditSaved;
    double IncDecStep = 1.0;
    int IncDecTicks = 0;
    bool upHeld = false;   // the up button's Tag: the repeat direction
    std::unique_ptr<EngineTimer> IncDecTimer;
};
