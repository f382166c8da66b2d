/*
 * Sets up the procedure register and the card in the main window at start-up.
 * registerProcedureRegister adds a start-up step that first runs installProcedureRegister and
 * then, only when a data module exists, installCard. installProcedureRegister handles the tooth
 * texts, the default connection, the starter rows, the register's print hooks and four 'Kort' menu
 * items. installCard creates the CardController, fills the CardHost callbacks that read and write
 * the master page's fee controls, puts a KortPage on the 'Kort' page, and attaches handlers to the
 * open patient's hooks and to cardHooks().prenta. Most callbacks hold the window or the controller
 * through QPointer and skip their work, or fall back to the open patient's stored values, once
 * that object is gone.
 */
#include "card/ui/cardhost.h"

#include "card/adgerdahooks.h"
#include "card/cardhooks.h"
#include "card/cardmodel.h"
#include "card/cardstore.h"
#include "card/starterdata.h"
#include "card/ui/cardcontroller.h"
#include "card/ui/invoiceprinthost.h"
#include "card/ui/kortpage.h"
#include "card/ui/tadgform.h"
#include "card/ui/tfinnanotuform.h"
#include "card/ui/tsitafla.h"
#include "card/ui/ttaxti.h"
#include "chart/tooth/gagnatenging.h"
#include "chart/tooth/toothstore.h"
#include "datastore/catalogue.h"
#include "datastore/dataform.h"
#include "datastore/fields.h"
#include "foundation/dates.h"
#include "foundation/eventlog.h"
#include "foundation/seams.h"
#include "patients/masterrecord.h"
#include "patients/openpatient.h"
#include "patients/ui/patientscontroller.h"
#include "patients/ui/stofncontrols.h"
#include "printing/ritvel.h"
#include "printing/ui/printhost.h"
#include "shell/accesslock.h"
#include "shell/ui/tmainform.h"
#include "shell/ui/tpasswdform.h"
#include "shell/ui/vorpprogram.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace glimra {

namespace {
// The object name makes the action findable by name, as findChild does with the menu itself,
// independent of its visible caption.
QAction *addAction(QMenu *menu, const char *objectName, const QString &caption)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(objectName));
    return a;
}
} // namespace

void installProcedureRegister(TMainform &mainform, const QString &resources)
{
    installToothTexts();
    // Without a data module only the connection and starter data are skipped; the print hooks and
    // the menu items below are installed either way.
    TDataForm *module = dataModule();
    if (module) {
        // The default connection has to be set first, because fyllaByrjunargogn is handed
        // sjalfgefinTenging() right after.
        setSjalfgefinTenging(tengingFraGagnaeiningu(*module));
        // A register with no rows (a new practice) gets the starter register and effect names.
        QString error;
        int added = 0;
        // A failure is only logged, never shown to the user; when added stays 0 (the register
        // already had rows) nothing is logged at all.
        if (!fyllaByrjunargogn(sjalfgefinTenging(), resources, &added, &error))
            Log_event(QStringLiteral("Aðgerðaskrá"), QStringLiteral("Byrjunargögn ekki lesin: ") + error);
        else if (added > 0)
            Log_event(QStringLiteral("Aðgerðaskrá"), QStringLiteral("Byrjunargögn: %1 aðgerðir").arg(added));
    }

    // "Prenta..." of the register: the print dialog, then the pages on the list printer's job.
    QWidget *parent = &mainform;
    // The print hooks live in the global adgerdaTengingar() and can outlast the window, so they
    // hold it through QPointer rather than a raw pointer.
    const QPointer<TMainform> main(&mainform);
    AdgerdaTengingar &h = adgerdaTengingar();
    h.prentun = [main](const QString &title, const QList<QStringList> &pages) {
        ListPrintOptions options;
        options.title = title;
        options.progressB = QStringLiteral("Aðgerðaskrá");
        options.headingLines = 4;
        return printListWithDialog(main, pages, options);
    };
    // The practice name is practitioner 1's Nafn, or an empty string once the window is gone.
    h.stofuHeiti = [main] { return main ? main->settings().practitioner(1).Nafn : QString(); };
    // Lines per page of the list printer; a reply of 0 or less falls back to 65.
    h.sidulengd = [] {
        const int lines = ritvel().sidulengd(ListaPrentari);
        return lines > 0 ? lines : 65;
    };

    // Without the 'M_kortmenu' menu no items are added; the print hooks above are already in
    // place.
    QMenu *kort = mainform.findChild<QMenu *>(QStringLiteral("M_kortmenu"));
    if (!kort)
        return;
    kort->addSeparator();
    QObject::connect(addAction(kort, "M_adgerdaskra", QStringLiteral("Viðhalda aðgerðaskrá ...")), &QAction::triggered,
        parent, [parent] {
            TAdgForm form(sjalfgefinTenging(), parent);
            form.exec();
        });
    QObject::connect(
        addAction(kort, "M_taxtar", QStringLiteral("Taxtabreytingar ...")), &QAction::triggered, parent, [parent] {
            Ttaxti form(sjalfgefinTenging(), parent);
            form.exec();
        });
    // Both SÍ tables go through the same editor, told apart only by the .db file name passed in.
    QObject::connect(addAction(kort, "M_barnataxti", QStringLiteral("Breyta Barnataxta SÍ ...")), &QAction::triggered,
        parent, [parent] { breytaSiToflu(QStringLiteral("Barnataxti.db"), parent); });
    QObject::connect(addAction(kort, "M_aldradir", QStringLiteral("Breyta SÍ-taxta fyrir aldraða og öryrkja ...")),
        &QAction::triggered, parent, [parent] { breytaSiToflu(QStringLiteral("Aldradir.db"), parent); });
}

namespace {

// Copies the values the card reads out of the global Settings; the card keeps this snapshot until
// installCard's apply-settings hook copies it again.
CardSettings cardSettings(Settings &st)
{
    CardSettings c;
    // Any stored value other than 5 is taken as 3.
    c.laeknBits = st.number(SettingKey::Version_LaeknBits) == 5 ? 5 : 3;
    c.adstodarLaeknar = st.flag(SettingKey::Options_AdstodarLaeknar);
    // SérÁlag is read from printer documents 0 and 1, so printers().documents must hold at least
    // two entries; a blank or non-numeric value trims and parses to 0.
    c.serAlagAlmennt = st.printers().documents[0].value(QStringLiteral("SérÁlag")).trimmed().toInt();
    c.serAlagSi = st.printers().documents[1].value(QStringLiteral("SérÁlag")).trimmed().toInt();
    c.practitioners = st.practitioners();
    c.quickButtons = st.quickButtons();
    c.odontic = st.flag(SettingKey::Insurer_Odontic);
    c.insurerActive = st.flag(SettingKey::Insurer_Active);
    c.trInnheimta = st.flag(SettingKey::Options_TR_Innheimta);
    return c;
}

} // namespace

// registerProcedureRegister calls this after installProcedureRegister, so sjalfgefinTenging() is
// already set when the controller and the debt check read it.
CardController *installCard(TMainform &main)
{
    // rec.db's computed TRalag: the surcharge the line's total holds over quantity × unit price.
    setTRalagHook([](const std::function<QVariant(const QString &)> &f) {
        // Only rsum and flagsb are copied into a blank RecLine, so TRalag() here works from those
        // two fields alone.
        RecLine l;
        l.rsum = f(db::rec::rsum).toInt();
        l.flagsb = f(db::rec::flagsb).toByteArray();
        return int(l.TRalag());
    });

    auto *card = new CardController(sjalfgefinTenging(), &main, &main);
    // The settings are copied now and again on every apply-settings run, where the quick buttons
    // are rebuilt as well.
    card->settings() = cardSettings(main.settings());
    const QPointer<TMainform> mp(&main);
    main.addApplySettingsHook([card, mp] {
        if (!mp)
            return;
        card->settings() = cardSettings(mp->settings());
        // With no 'Kort' page there is no page to refresh, so SetFlytitakkar is called only when
        // one was set.
        if (card->page())
            card->page()->SetFlytitakkar();
    });

    CardHost &h = card->host();
    // The master page's 'gjald' combo wins over the stored value, so a fee class changed on that
    // page but not yet saved is what the card uses; without the combo the open patient's stored
    // feeClass is returned.
    h.feeClass = [mp] {
        QComboBox *g = mp ? stofnControl<QComboBox>(*mp, "gjald") : nullptr;
        return g ? g->currentIndex() : openPatient().values().feeClass;
    };
    h.masterFeeState = [mp] {
        FeeClassState s;
        const OpenPatientValues &v = openPatient().values();
        QComboBox *g = mp ? stofnControl<QComboBox>(*mp, "gjald") : nullptr;
        QLineEdit *st = mp ? stofnControl<QLineEdit>(*mp, "SIstatus") : nullptr;
        QLineEdit *pr = mp ? stofnControl<QLineEdit>(*mp, "trprosic") : nullptr;
        s.feeClass = g ? g->currentIndex() : v.feeClass;
        s.siStatus = st ? st->text() : v.siStatus;
        // The fallback percent is the stored insurer share with a percent sign, e.g. 75 gives
        // "75%", and empty text when the share is 0.
        s.percent = pr ? pr->text() : (v.insurerShare ? QString::number(v.insurerShare) + QLatin1Char('%') : QString());
        return s;
    };
    // Only fills the master page's three controls; writing to the database is storeFeeClass's job.
    h.setMasterFeeClass = [mp](const FeeClassState &s) {
        if (!mp)
            return;
        chooseItem(stofnControl<QComboBox>(*mp, "gjald"), s.feeClass);
        typeInto(stofnControl<QLineEdit>(*mp, "SIstatus"), s.siStatus);
        typeInto(stofnControl<QLineEdit>(*mp, "trprosic"), s.percent);
    };
    h.storeFeeClass = [mp](int feeClass) {
        TDataForm *data = dataModule();
        const int punique = openPatient().number();
        // Returns false without touching the page when there is no data module, no saved patient
        // (number 0 or less), or SetPatienttype fails.
        if (!data || punique <= 0 || !SetPatienttype(*data, punique, feeClass))
            return false;
        // the page shows what is stored now
        if (QComboBox *g = mp ? stofnControl<QComboBox>(*mp, "gjald") : nullptr)
            g->setCurrentIndex(feeClass);
        // Fee class 0 also empties the 'guardic' and 'guardidic' fields, on the page only; nothing
        // more is written to the database here.
        if (feeClass == 0 && mp) {
            for (const char *name : { "guardic", "guardidic" })
                if (QLineEdit *e = stofnControl<QLineEdit>(*mp, name))
                    e->setText(QString());
        }
        return true;
    };
    // A day of 0 or less leaves its field as it is; the others are written as dotted day text,
    // each to its own field.
    h.datesChanged = [mp](int last, int exam, int complete) {
        if (!mp)
            return;
        const std::pair<const char *, int> dates[]
            = { { "lastic", last }, { "examic", exam }, { "complic", complete } };
        for (const auto &[name, day] : dates)
            if (QLineEdit *e = day > 0 ? stofnControl<QLineEdit>(*mp, name) : nullptr)
                e->setText(Day_text_dotted(day));
    };
    h.kortShowing = [mp] { return mp && mp->currentPageName() == QLatin1String("Kort"); };
    h.showKort = [mp] {
        if (mp)
            mp->showPage(QStringLiteral("Kort"));
    };
    // False when there is no data module or no open patient; otherwise whatever Setcomplete
    // returns.
    h.setComplete = [](bool on) {
        TDataForm *data = dataModule();
        return data && openPatient().isOpen() && Setcomplete(*data, openPatient().number(), on);
    };

    // The page.
    if (QWidget *page = main.page(QStringLiteral("Kort"))) {
        // An existing layout on the page is reused, and a page without one gets a QVBoxLayout;
        // zero margins let the KortPage fill it.
        auto *layout = page->layout() ? page->layout() : new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *kp = new KortPage(*card, page);
        layout->addWidget(kp);
        // setPage lets the apply-settings hook above reach the page through card->page().
        card->setPage(kp);
    }
    // The four card menu items follow hasPatient() on each patientChanged; before the first signal
    // they keep whatever state the window gave them.
    auto enableItems = [mp, card] {
        if (!mp)
            return;
        for (const char *name : { "M_nylina", "M_greidslulina", "M_reikningur", "M_sundurlidun" })
            if (QAction *a = mp->menuItem(QString::fromLatin1(name)))
                a->setEnabled(card->hasPatient());
    };
    QObject::connect(card, &CardController::patientChanged, &main, enableItems);
    if (QAction *a = main.menuItem(QStringLiteral("M_nylina")))
        QObject::connect(a, &QAction::triggered, card, &CardController::nyFaersla);
    if (QAction *a = main.menuItem(QStringLiteral("M_greidslulina")))
        QObject::connect(a, &QAction::triggered, card, &CardController::greidsla);

    // The open patient.
    PatientHooks &ph = openPatient().hooks();
    const QPointer<CardController> cp(card);
    // Handlers are appended, so other onOpened handlers keep running. v is copied into the timer
    // lambda because the argument is a reference that may not live until the zero-delay timer
    // fires.
    ph.onOpened.push_back([cp](const OpenPatientValues &v) {
        if (!cp)
            return;
        cp->patientOpened(v);
        // The fee class is decided once the master page shows the patient's record.
        QTimer::singleShot(0, cp, [cp, v] {
            if (cp)
                cp->feeClassOnOpening(v);
        });
    });
    ph.onClosed.push_back([cp] {
        if (cp)
            cp->patientClosed();
    });
    // Assigned rather than appended: this replaces any earlier newPatientSaved handler, as hasDebt
    // and allowNotes below do too.
    ph.newPatientSaved = [cp](int punique) {
        if (cp)
            cp->newPatientSaved(punique);
    };
    // For the patient already on the card, the loaded Kort answers. Any other patient's lines are
    // read into a throwaway Kort, and a failed read counts as no debt.
    ph.hasDebt = [cp](int punique) {
        if (cp && cp->punique() == punique)
            return cp->kort().skuld() > 0;
        std::vector<RecLine> rows;
        if (!lesaKortLinur(sjalfgefinTenging(), punique, &rows, nullptr))
            return false;
        Kort k;
        k.load(punique, std::move(rows), 3);
        return k.skuld() > 0;
    };
    // True only when a PatientsController child exists and its openPatientNumber succeeds.
    h.openPatientNumber = [mp](int punique) {
        auto *patients = mp ? mp->findChild<PatientsController *>() : nullptr;
        return patients && patients->openPatientNumber(punique);
    };
    // The main menu's invoice runs and "Finna nótu".
    if (QAction *a = main.menuItem(QStringLiteral("M_reikningur")))
        QObject::connect(a, &QAction::triggered, card, [card] { card->invoiceRun(InvoiceRun::Eiginn); });
    if (QAction *a = main.menuItem(QStringLiteral("M_sundurlidun")))
        QObject::connect(a, &QAction::triggered, card, [card] { card->invoiceRun(InvoiceRun::Sundurlidun); });
    // 'Finna nótu' is added only when the Kort menu exists.
    if (auto *menu = main.findChild<QMenu *>(QStringLiteral("M_kortmenu"))) {
        QAction *finna = menu->addAction(QString::fromUtf8("Finna nótu ..."));
        finna->setObjectName(QStringLiteral("M_finnanotu"));
        QObject::connect(finna, &QAction::triggered, card, [card] { card->finnaNotuForm()->Opna(); });
    }
    // The access lock of the patient's notes ("fyrir sögu sjúklinga").
    ph.allowNotes = [] { return accessLock().OpnaKort(accessAsk()); };
    registerPasswdForm(&main);
    // The invoice runs of the print menu (the printing itself registers prentaReikning).
    const std::pair<const char *, InvoiceRun> runs[] = { { "M_eiginnreikning", InvoiceRun::Eiginn },
        { "M_sundurlidunk", InvoiceRun::Sundurlidun }, { "M_kreditnota", InvoiceRun::Kreditnota } };
    // The binding is copied into r because structured bindings cannot be captured by a lambda
    // before C++20.
    for (const auto &[key, run] : runs) {
        const InvoiceRun r = run;
        cardHooks().prenta.insert(QString::fromLatin1(key), [cp, r] {
            if (cp)
                cp->invoiceRun(r);
        });
    }
    // The printing of the runs, the receipt, the dental-technician invoice and "Allt kortið".
    installInvoicePrinting(*card, main.settings());
    // The pick list's number goes to the line entry.
    adgerdaTengingar().tilKorts = [cp](const QString &num) {
        if (cp)
            cp->gotAdg(num);
    };
    return card;
}

void registerProcedureRegister()
{
    // The step installs the card only if a data module is open once the register step has run.
    registerStartupWindow(
        [](TMainform &mainform) {
            // The starter register is looked for in resources/ next to the executable.
            installProcedureRegister(
                mainform, QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("resources")));
            if (dataModule())
                installCard(mainform);
        },
        true);
}

} // namespace glimra
