#pragma once
// VorpTool's main window ("VorpTool - Unnið með gögn Glimra"): the data folder, the table and
// test choices, the verification with its report (save, print, clear, font), stopping, and the
// maintenance commands (index rebuild, name index, window reset, the helper links). The work
// itself is tool/verification.h and tool/maintenance.h; this window only drives it.
#include "tool/verification.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <atomic>

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace glimra {

class TToolForm : public QMainWindow {
    Q_OBJECT
public:
    // automaticRun: "/S" on the command line (the name index is rebuilt 5 s after first shown).
    explicit TToolForm(bool automaticRun = false, QWidget *parent = nullptr);
    ~TToolForm() override;

    // "Sannprófa töflur": the folder test, then Check_all_tables. False when refused.
    bool sannprofa();
    // The running verification's stop ("&Stöðva").
    void stodva();
    bool running() const { return m_running; }
    // "&Byggja flýtiskrá fyrir nafnaleit".
    void byggjaNafnaleit();
    // "&Endurbyggja lykilskrár ...".
    void endurbyggjaLykla();
    // "&Vista skýrslu ...", "&Prenta skýrslu", "&Hreinsa skýrslu ...".
    bool vistaSkyrslu();
    void prentaSkyrslu();
    void hreinsaSkyrslu();
    void endurstillaGlugga();

    QString reportText() const;
    QLineEdit *folderBox() const { return E_gogn; }
    QAction *tableAction(VerifyTable t) const;
    QAction *allTablesAction() const { return M_allar; }
    VerifyOptions chosen() const;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void buildMenus();
    void loadState();
    void saveState() const;
    bool folderValid();
    void finnaGagnasafn();
    void begin(); // buttons off, stop shown
    void end();
    void statusInfo(const QString &text); // panel 1, then pending events
    void statusMsg(const QString &text); // panel 2
    void addLine(const QString &line);
    void notYet();

    QLineEdit *E_gogn;
    QPushButton *B_sannprofa;
    QPushButton *B_stodva;
    QPushButton *B_enda;
    QPlainTextEdit *M_skyrsla;
    QLabel *L_status1;
    QLabel *L_status2;
    QList<QAction *> m_tables;
    QAction *M_allar = nullptr;
    QList<QAction *> m_tests;
    QAction *M_bandstrik = nullptr;
    QAction *M_debug = nullptr;
    QTimer *m_autoTimer = nullptr;
    std::atomic<bool> m_stop { false };
    bool m_running = false;
    bool m_automaticRun = false;
    bool m_shownOnce = false;
    QElapsedTimer m_sinceEvents;
};

} // namespace glimra
