#pragma once
// TVorpGard, the chart module: the state and operations behind the main window's page "Status".
// It holds the current action and tooth, the edit copy of the current tooth, the marker colours,
// and works on the open patient's teeth (opentanngardur.h); every change is drawn again and
// recounted at once (the signals tell the page what to draw). It has no window: the page
// (chart/ui/statuspage.h) shows its state and hands it the clicks; tests drive it directly.
//
// Action codes as in chart/tooth/toothactions.h; -1 is no action (a click selects a tooth).
#include "chart/tooth/gagnatenging.h"
#include "chart/tooth/opentanngardur.h"
#include "chart/tooth/toothactions.h"
#include "chart/tooth/toothpainter.h"
#include "chart/tooth/toothstore.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <array>
#include <optional>

class QPainter;

namespace glimra {

// ---- Actions, their buttons and texts --------------------------------------------------------

// "tact_" and the code in three upper-case hexadecimal digits ("tact_102" for 258).
QString adgerdarLykill(int code);
// The action text of a code from the display texts (resources/Text.txt and the status marks),
// or the program's own text when the list has none.
QString adgerdarTexti(int code);
// The program's own action texts (what resources/Text.txt ships with).
QString innbyggdurAdgerdarTexti(int code);
// A marker button's caption: its action text without "Merki: ", or "#" + (code - 800) when it
// has no name.
QString merkisHnappur(int code);
// Whether marker code 801-812 has a name of its own.
bool merkiHefurNafn(int code);

struct Hnappur {
    QString texti;
    int kodi = 0;
};
struct Hnappahopur {
    int hopur = 0; // 1-7, -1 for the markers
    QString heiti; // "fyllingar" ...
    QList<Hnappur> hnappar; // at most 12
};
// The group buttons and the sub-buttons each shows, in order.
QList<Hnappahopur> hnappahopar();
// The buttons that act without a group: "ígræðsla" (788), "skemmdir" (257) and one without a
// caption (256).
QList<Hnappur> stakirHnappar();

struct Valmyndarlidur {
    QString texti;
    int kodi = -1; // -1 for a submenu or a separator
    QList<Valmyndarlidur> undir;
    bool skil = false; // a separator
};
// The action menu of the chart: "vantar", "Fyllingar", "Skemmdir", "Krónur", "Stifti",
// "Ígræðsla", "Rótfyllingar", "Gómar", "Hreinsa Tönn", "Hreinsa Flöt", "Merkja tönn",
// "Engin áhrif", "Hætta við". Markers 9-12 are listed only when they have a name.
QList<Valmyndarlidur> adgerdaValmynd();

// ---- The chart module ---------------------------------------------------------------------------

class TVorpGard : public QObject {
    Q_OBJECT
public:
    explicit TVorpGard(OpinnTanngardur &gardur, QObject *parent = nullptr);
    ~TVorpGard() override;

    // Where the teeth are read and written (the program's data module by default).
    void setTenging(const GagnaTenging &t) { m_tenging = t; }
    const GagnaTenging &tenging() const;
    // The marker colours 1-12 (from the settings' status marks; the defaults until set).
    void setMerkjaLitir(const std::array<QColor, 12> &colours);
    const std::array<QColor, 12> &merkjaLitir() const { return m_merki; }

    // ---- State --------------------------------------------------------------------------
    int adgerd() const { return m_adgerd; }
    int tonn() const { return m_tonn; }
    // The text of "Tönn:": the current tooth's, empty for none.
    QString tonnTexti() const { return m_tonn >= 0 ? tann_int2str(m_tonn) : QString(); }
    // Bytes 0-7 of the current tooth, taken when it was selected (and kept with its changes).
    const TannFaersla &breytiAfrit() const { return m_afrit; }
    // The action label: the current action's text, empty for none.
    QString adgerdarMerki() const;
    int punique() const { return m_gardur.punique(); }
    bool opinn() const { return m_gardur.opinn(); }
    const std::array<TannFaersla, kTennur> &tennur() const { return m_gardur.tennur().tennur(); }
    const TannFaersla &tonnFaersla(int tooth) const { return m_gardur.tennur().tonn(tooth); }
    const DmfTalning &dmf() const { return m_dmf; }

    // ---- Opening and closing ------------------------------------------------------------
    // NyrSjuk: reads the patient's teeth (changes pending for the patient held are written
    // first), clears the current tooth and action, draws and recounts. False when the teeth
    // could not be read (said to the user; nothing will be written for the patient).
    bool NyrSjuk(int punique);
    // LokaSjuk: writes what changed; the patient stays. A failure is said to the user and the
    // changes are kept (written later, also after the program ends).
    bool LokaSjuk();
    // Writes and lets the patient go (the patient was closed).
    bool lokaSjukling();

    // ---- Actions --------------------------------------------------------------------------
    // setadg: the current action := code (below 1024); 0 and the codes from 768 clear the
    // enlargement.
    void setadg(int code);
    // A group button was pressed: no action, the label empty.
    void hopurValinn();
    // doinstant: the group actions 1024-1035, then no action and no enlargement.
    void doinstant(int code);
    // dotonn: whole-tooth action k (0-255) on a tooth, drawn and recounted.
    bool dotonn(int tooth, int k);
    // batchact on a range of teeth, drawn and recounted once.
    void batchact(int from, int to, quint8 roots, quint8 surfaces, int marker, int state);
    // seltonn: the tooth becomes current (its text in "Tönn:", the edit copy taken, the
    // enlargement drawn); -1 clears it.
    void seltonn(int tooth);
    // click_tonn: a click on a tooth of the chart (-1: outside every tooth, nothing).
    AdgerdarSvar click_tonn(int tooth);
    // click_flot: a click on place 0-7, 11 or 12 of the enlarged current tooth.
    AdgerdarSvar click_flot(int place);
    // update_DMF: recounts (the DMF table); an impossible class is said ("Villa: DMF=").
    const DmfTalning &update_DMF();

    // ---- Page commands -----------------------------------------------------------------------
    // "Geyma í skjöl": the status in memory as an older status of today.
    bool geymaEldriStatus(QString *villa);
    QList<EldriStatus> eldriStatusar(QString *villa);
    std::optional<std::array<TannFaersla, kTennur>> lesaEldriStatus(int ser, QString *villa);
    // "saga tannar": the card marks the current tooth's lines; false after "Engin tönn hefur
    // verið valin!" when there is none.
    bool sagaTannar();

    // ---- Drawing ---------------------------------------------------------------------------
    TeikniStillingar teikniStillingar(double s) const;
    // The chart image at scale s (250 × 420 at 1): what "Afrita mynd" copies and "<TANNGARÐ>"
    // prints.
    QImage mynd(double s = 1.0) const;

signals:
    // Draw again: one tooth, or -1 for all.
    void tonnBreytt(int tooth);
    // The enlargement changed (tonn() < 0: none).
    void staekkunBreytt();
    void adgerdBreytt(int code);
    void dmfBreytt();
    // A click that does not fit: the page beeps.
    void pip();
    // Another patient's teeth are held (-1: none).
    void sjuklingurBreyttist(int punique);

private:
    void breytt(int tooth);
    void hreinsaStaekkun();
    void endurstilla();

    OpinnTanngardur &m_gardur;
    GagnaTenging m_tenging;
    std::array<QColor, 12> m_merki = sjalfgefnirMerkjaLitir();
    int m_adgerd = -1;
    int m_tonn = -1;
    TannFaersla m_afrit;
    DmfTalning m_dmf;
    int m_hlustandi = 0;
};

// The marker colours the settings give: their own when any status mark has a colour (the others
// black), else the defaults. markColour(i) is 0x00BBGGRR.
std::array<QColor, 12> merkjaLitirStillinga(bool marksHaveColours, const std::function<quint32(int)> &markColour);

} // namespace glimra
