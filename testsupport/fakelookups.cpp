/*
 * Serves FakeLookupServices' canned replies from one LocalHttpServer whose callback is answer().
 * answer() sorts the request by path into the registry queries, the SMS gateway, the phone service
 * and the directory page. Each path checks the access code, or user and pass, before anything
 * else. Then brokenReply catches the special kennitölur, and only after that do the normal lookups
 * over people() run. people() is built once and afterwards only read; the URL getters give
 * addresses that point at this server.
 */
#include "testsupport/fakelookups.h"

#include "foundation/kennitala.h"

#include <QUrl>
#include <QUrlQuery>
#include <optional>

namespace glimra::test {

namespace {
// toHtmlEscaped turns &, <, > and " into entities, which keeps names and texts valid inside the
// XML elements as well.
QString esc(const QString &text) { return text.toHtmlEscaped(); }

// Every registry document has a UTF-8 declaration, CRLF line ends and a default namespace on the
// root, with the inner text placed between the root's tags.
QByteArray xmlDoc(const QString &root, const QString &inner)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<") + root
        + QStringLiteral(" xmlns=\"http://tjodarsyn.is/\">\r\n") + inner + QStringLiteral("</") + root
        + QStringLiteral(">\r\n"))
        .toUtf8();
}

// The last field is the delay before answering, which is zero here, so the reply goes out at once.
CannedResponse xml(const QByteArray &body, int status = 200) { return { status, "text/xml; charset=utf-8", body, 0 }; }

QString retkod(int code, const QString &text)
{
    // The code is inserted as a number and only the text is escaped, so a request address echoed
    // through kEcho stays inert.
    return QStringLiteral("  <Retkod>%1</Retkod>\r\n  <RetLys>%2</RetLys>\r\n").arg(code).arg(esc(text));
}

QString tag(const char *name, const QString &value)
{
    return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(name), esc(value));
}

// A person of a family or name list.
QString listEntry(const char *element, const FakePerson &p, bool full)
{
    QString s = QStringLiteral("  <%1>").arg(QLatin1String(element));
    s += tag("KENNITALA", p.kennitala) + tag("NAFN", p.name) + tag("HEIMILI", p.address) + tag("PONR", p.postcode)
        + tag("POSTFANG", p.place);
    if (full) {
        // Only the family list (full) carries age and sex. Age comes from Kt_age of the kennitala
        // and is left out when withAge is false.
        if (p.withAge)
            s += tag("ALDUR", QString::number(Kt_age(p.kennitala)));
        s += tag("KYNKODI", QString::number(p.sex));
    }
    return s + QStringLiteral("</%1>\r\n").arg(QLatin1String(element));
}

QList<FakePerson> makePeople()
{
    // Kennitala and postcode are plain digits, so Latin-1 is enough for them, while names and
    // places need UTF-8 for the Icelandic letters.
    auto p = [](const char *kt, const char *name, const char *address, const char *pno, const char *place, int sex,
                 int family) {
        FakePerson f;
        f.kennitala = QString::fromLatin1(kt);
        f.name = QString::fromUtf8(name);
        f.address = QString::fromUtf8(address);
        f.postcode = QString::fromLatin1(pno);
        f.place = QString::fromUtf8(place);
        f.sex = sex;
        f.family = family;
        return f;
    };
    QList<FakePerson> l;
    // Family 1: father, mother, a girl and a boy.
    l << p("1203781049", "Ásgeir Þór Brynjarsson", "Kjarrmóar 14", "210", "Garðabær", 1, 1);
    l.last().phones = { QStringLiteral("5651049"), QStringLiteral("6921049") };
    l.last().job = QStringLiteral("Húsasmiður");
    l << p("0509811189", "Hildur Björk Sævarsdóttir", "Kjarrmóar 14", "210", "Garðabær", 2, 1);
    // The mobile listed first: it goes into the mobile box, the other into the home phone.
    l.last().phones = { QStringLiteral("8671189"), QStringLiteral("5651049") };
    l.last().email = QStringLiteral("hildur.bjork@example.is");
    l.last().job = QStringLiteral("Hjúkrunarfræðingur");
    l << p("1406161090", "Katla Ásgeirsdóttir", "Kjarrmóar 14", "210", "Garðabær", 4, 1);
    l << p("0211191050", "Bjartur Ásgeirsson", "Kjarrmóar 14", "210", "Garðabær", 3, 1);
    // Family 2: grandmother, mother (both women: the later one is the guardian) and two children.
    l << p("2301581189", "Margrét Pálsdóttir", "Hlíðarvegur 31", "200", "Kópavogur", 2, 2);
    l.last().phones = { QStringLiteral("5541189") };
    l << p("0804901009", "Guðrún Eyja Pálsdóttir", "Hlíðarvegur 31", "200", "Kópavogur", 2, 2);
    l.last().phones = { QStringLiteral("7781009") };
    l.last().email = QStringLiteral("gudrun.eyja@example.is");
    l.last().directoryAddress = QStringLiteral("Hlíðarvegur 33"); // the directory has a newer address
    l << p("1708141180", "Emil Guðrúnarson", "Hlíðarvegur 31", "200", "Kópavogur", 3, 2);
    l << p("3005211180", "Sóley Guðrúnardóttir", "Hlíðarvegur 31", "200", "Kópavogur", 4, 2);
    // Family 3: a father and his son, no woman: the oldest member is the guardian.
    l << p("0912691049", "Haraldur Ingi Vésteinsson", "Bakkastígur 5", "603", "Akureyri", 1, 3);
    l.last().phones = { QStringLiteral("4621049"), QStringLiteral("8961049") };
    l << p("2102121080", "Kári Haraldsson", "Bakkastígur 5", "603", "Akureyri", 3, 3);
    // People living alone.
    l << p("0307551039", "Þórdís Lind Arnarsdóttir", "Vesturgata 52", "101", "Reykjavík", 2, 0);
    l.last().phones = { QStringLiteral("5521039") };
    l << p("1110401099", "Jóhann Friðrik Jónsson", "Aðalstræti 9", "400", "Ísafjörður", 1, 0);
    l.last().withAge = false; // the registry gives no age
    l << p("2702361039", "Skúli Magnússon", "Strandgata 3", "735", "Eskifjörður", 1, 0);
    l.last().destiny = QStringLiteral("Látinn");
    l << p("1901971079", "Ragnheiður Ósk Einarsdóttir", "Sunnuvegur 11", "800", "Selfoss", 2, 0);
    l.last().email = QStringLiteral("ragnheidur.osk@example.is"); // in the directory without a phone
    return l;
}

bool nameMatches(const QString &name, const QString &query)
{
    // Every query word must be the start of some word of the name, ignoring case. For example,
    // "ásg bry" matches "Ásgeir Þór Brynjarsson" but "ásg jón" does not. A query with no words
    // matches every name.
    const QStringList words = name.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &q : query.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bool found = false;
        for (const QString &w : words)
            found = found || w.startsWith(q);
        if (!found)
            return false;
    }
    return true;
}

// The broken and hostile replies, the same for every query.
std::optional<CannedResponse> brokenReply(const QString &kt, int timeoutDelayMs, bool phone)
{
    // Returns nullopt for any kennitala that is not one of the special ones, and the caller then
    // goes on to the normal answers. phone only changes the body of the 503 reply, to match each
    // service's error format.
    if (kt == QLatin1String(FakeLookupServices::kHttpError))
        return CannedResponse { 500, "text/html; charset=utf-8",
            "<html><head><title>500 - Innri villa</title></head><body><h1>Villa kom upp</h1></body></html>", 0 };
    if (kt == QLatin1String(FakeLookupServices::kHttpErrorText))
        return xml(phone
                ? QByteArray("<?xml version=\"1.0\"?><error><title>Þjónustan er lokuð vegna viðhalds.</title>"
                             "</error>")
                : xmlDoc(QStringLiteral("Villa"), retkod(9, QStringLiteral("Þjónustan er lokuð vegna viðhalds."))),
            503);
    if (kt == QLatin1String(FakeLookupServices::kTimeout))
        return CannedResponse { 200, "text/xml; charset=utf-8", xmlDoc(QStringLiteral("Seint"), retkod(0, {})),
            timeoutDelayMs };
    if (kt == QLatin1String(FakeLookupServices::kCutOff)) {
        // The document is cut to its first 120 bytes, so the XML breaks off in the middle. The raw
        // reply's Content-Length equals that cut size, so the HTTP layer sees a complete reply.
        const QByteArray body
            = xmlDoc(QStringLiteral("NafnGrunnur"), retkod(0, {}) + QStringLiteral("  <Nafn>Jón")).left(120);
        CannedResponse r;
        r.raw = "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        return r;
    }
    if (kt == QLatin1String(FakeLookupServices::kLatin1)) {
        const QString doc
            = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><NafnGrunnur><Retkod>0</Retkod>"
                             "<Nafn>Þórður Ólafsson</Nafn></NafnGrunnur>");
        // The bytes are converted with toLatin1 so that they really are in the charset named by
        // the header and the declaration.
        return CannedResponse { 200, "text/xml; charset=ISO-8859-1", doc.toLatin1(), 0 };
    }
    if (kt == QLatin1String(FakeLookupServices::kHuge)) {
        QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?><NafnGrunnur><Retkod>0</Retkod><Nafn>";
        // 3 × 1024 × 1024 = 3 145 728 bytes of 'A' in a single Nafn element.
        body += QByteArray(3 * 1024 * 1024, 'A');
        body += "</Nafn></NafnGrunnur>";
        return xml(body);
    }
    if (kt == QLatin1String(FakeLookupServices::kDeep)) {
        const int n = 100000;
        QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
        // Each level adds "<a>" and "</a>", 3 + 4 = 7 bytes. The extra 64 bytes leave room for the
        // declaration, so the buffer never grows inside the loops.
        body.reserve(n * 7 + 64);
        for (int i = 0; i < n; ++i)
            body += "<a>";
        for (int i = 0; i < n; ++i)
            body += "</a>";
        return xml(body);
    }
    if (kt == QLatin1String(FakeLookupServices::kEntities)) {
        QByteArray body = "<?xml version=\"1.0\"?>\n<!DOCTYPE lol [\n <!ENTITY lol \"lol\">\n";
        body += " <!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n";
        // Each lolN holds ten references to lol(N−1), so lol9 expands to 10^9 copies of "lol",
        // about 3 GB, while the body itself stays a few kilobytes.
        for (int i = 2; i <= 9; ++i)
            body += " <!ENTITY lol" + QByteArray::number(i) + " \""
                + QByteArray("&lol" + QByteArray::number(i - 1) + ";").repeated(10) + "\">\n";
        body += "]>\n<NafnGrunnur><Retkod>0</Retkod><Nafn>&lol9;</Nafn></NafnGrunnur>";
        return xml(body);
    }
    if (kt == QLatin1String(FakeLookupServices::kNotXml))
        return CannedResponse { 200, "text/plain; charset=utf-8", "Retkod=0 Nafn=Jón", 0 };
    if (kt == QLatin1String(FakeLookupServices::kTrickle)) {
        // Fifty copies of a whole document make the body long enough that sending it slowly takes
        // a long time.
        CannedResponse r = xml(xmlDoc(QStringLiteral("NafnGrunnur"), retkod(0, {})).repeated(50));
        r.trickleMs = 50;
        return r;
    }
    return std::nullopt;
}
} // namespace

const QList<FakePerson> &FakeLookupServices::people()
{
    // A function-local static is built once, on the first call and safely across threads. The
    // pointers person() returns therefore stay valid for the whole process.
    static const QList<FakePerson> all = makePeople();
    return all;
}

const FakePerson *FakeLookupServices::person(const QString &kennitala)
{
    // A linear scan comparing the Kt_strip form of the argument with the stored ten digits; it
    // returns nullptr when nobody matches.
    const QString kt = Kt_strip(kennitala);
    for (const FakePerson &p : people())
        if (p.kennitala == kt)
            return &p;
    return nullptr;
}

// The callback captures this. m_sms is declared before m_server, so it exists before the server
// can call answer().
FakeLookupServices::FakeLookupServices(quint16 port)
    : m_server([this](const ReceivedRequest &r) { return answer(r); }, port)
{
}

QString FakeLookupServices::nameInfoUrl() const
{
    return baseUrl() + QStringLiteral("/tjodarsyn/service.asmx/GetNafn_Grunn?str_Ktala=#ID&str_PassWord=");
}
QString FakeLookupServices::familyUrl() const
{
    return baseUrl() + QStringLiteral("/tjodarsyn/service.asmx/GetFjolskyldu?str_Ktala=#ID&str_PassWord=");
}
QString FakeLookupServices::nameListUrl() const
{
    return baseUrl()
        + QStringLiteral("/tjodarsyn/service.asmx/"
                         "GetNafnaListi?str_Nafn=#NAME&str_KTala=#ID&str_Lesa=#READ&str_PassWord=&str_Eink=E");
}
QString FakeLookupServices::phoneWsUrl() const
{
    return baseUrl() + QStringLiteral("/sms/phones.php?user=#SMS_user&pass=#SMS_pass&ssid=#ID");
}
QString FakeLookupServices::directoryUrl() const
{
    return QStringLiteral("http://localhost:%1/?q2=&q=#ID").arg(m_server.port());
}
QString FakeLookupServices::smsServiceUrl() const
{
    // User and pass are percent-encoded so that characters such as & or = cannot split the query.
    return baseUrl()
        + QStringLiteral("/sms/send.php?user=%1&pass=%2&to=#PHONE&text=#TEXT")
              .arg(QString::fromLatin1(QUrl::toPercentEncoding(smsUser)),
                  QString::fromLatin1(QUrl::toPercentEncoding(smsPass)));
}

CannedResponse FakeLookupServices::answer(const ReceivedRequest &request) const
{
    // request.path holds the path with its query. Putting a dummy scheme and host in front lets
    // QUrl parse it and QUrlQuery decode the items.
    const QUrl url(QStringLiteral("http://fake") + QString::fromLatin1(request.path));
    const QUrlQuery q(url);
    auto item = [&](const char *key) { return q.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded); };
    const QString path = url.path();

    // ---- The registry ----
    if (path.startsWith(QLatin1String("/tjodarsyn/service.asmx/"))) {
        // The prefix "/tjodarsyn/service.asmx/" is 24 characters (11 + 13), so op is the operation
        // name, e.g. "GetFjolskyldu".
        const QString op = path.mid(24);
        // The name-list query spells its parameter str_KTala with a capital T, and the other two
        // spell it str_Ktala.
        const QString kt = Kt_strip(item(op == QLatin1String("GetNafnaListi") ? "str_KTala" : "str_Ktala"));
        // The access code is checked first. A wrong code answers Retkod 2 even for the special
        // kennitölur.
        if (item("str_PassWord") != accessCode)
            return xml(xmlDoc(QStringLiteral("Villa"), retkod(2, QStringLiteral("Aðgangskóði er rangur."))));
        if (const auto broken = brokenReply(kt, timeoutDelayMs, false))
            return *broken;
        // The name-list search can also trigger the database error by searching for the name
        // "villa", in any case.
        if (kt == QLatin1String(kServiceError)
            || item("str_Nafn").compare(QLatin1String("villa"), Qt::CaseInsensitive) == 0)
            return xml(xmlDoc(QStringLiteral("Villa"),
                retkod(3, QStringLiteral("Villa í gagnagrunni Þjóðskrár. Reyndu aftur síðar."))));
        if (kt == QLatin1String(kEcho))
            return xml(xmlDoc(QStringLiteral("Villa"),
                retkod(4, QStringLiteral("Ógild beiðni: ") + QUrl::fromPercentEncoding(request.path))));
        if (kt == QLatin1String(kBadRetkod))
            return xml(xmlDoc(QStringLiteral("Villa"),
                QStringLiteral("  <Retkod>X</Retkod>\r\n  <RetLys>Óvænt svar frá þjónustunni.</RetLys>\r\n")));
        if (op == QLatin1String("GetNafn_Grunn")) {
            // kNotFound and every other unknown kennitala reach this point and answer Retkod 1,
            // with the kennitala hyphenated in the text.
            const FakePerson *p = person(kt);
            if (!p)
                return xml(xmlDoc(QStringLiteral("NafnGrunnur"),
                    retkod(1, QStringLiteral("Kennitalan %1 fannst ekki í Þjóðskrá.").arg(Kt_hyphenate(kt)))));
            QString inner = retkod(0, {});
            inner += QStringLiteral("  ") + tag("Kennitala", p->kennitala) + QStringLiteral("\r\n  ")
                + tag("Nafn", p->name) + QStringLiteral("\r\n  ") + tag("Heimili", p->address)
                + QStringLiteral("\r\n  ") + tag("Postnr", p->postcode) + QStringLiteral("\r\n  ")
                + tag("Postfang", p->place) + QStringLiteral("\r\n");
            // Aldur appears only when withAge is set. KYNKODI and Afdrif are always present, and
            // Afdrif is empty for people who are alive.
            if (p->withAge)
                inner += QStringLiteral("  ") + tag("Aldur", QString::number(Kt_age(p->kennitala)))
                    + QStringLiteral("\r\n");
            inner += QStringLiteral("  ") + tag("KYNKODI", QString::number(p->sex)) + QStringLiteral("\r\n  ")
                + tag("Afdrif", p->destiny) + QStringLiteral("\r\n");
            return xml(xmlDoc(QStringLiteral("NafnGrunnur"), inner));
        }
        if (op == QLatin1String("GetFjolskyldu")) {
            QString inner = retkod(0, {});
            const FakePerson *p = person(kt);
            // An unknown kennitala leaves p null and gives Retkod 0 with no members. A person with
            // family 0 lists only themselves, and otherwise everyone sharing the number is listed
            // in people() order.
            for (const FakePerson &m : people())
                if (p && (&m == p || (p->family != 0 && m.family == p->family)))
                    inner += listEntry("XMLFJOLSK1", m, true);
            return xml(xmlDoc(QStringLiteral("Fjolskylda"), inner));
        }
        if (op == QLatin1String("GetNafnaListi")) {
            // The name "http-villa" gives an HTML 500 from the name list only, since the kennitala
            // checks above cannot reach it.
            if (item("str_Nafn").compare(QLatin1String("http-villa"), Qt::CaseInsensitive) == 0)
                return CannedResponse { 500, "text/html", "<html><title>Villa</title></html>", 0 };
            QString inner = retkod(0, {});
            const QString name = item("str_Nafn").trimmed();
            // An empty or blank name returns an empty list rather than everybody.
            for (const FakePerson &m : people())
                if (!name.isEmpty() && nameMatches(m.name, name))
                    inner += listEntry("XMLNOFN1", m, false);
            return xml(xmlDoc(QStringLiteral("Nafnalisti"), inner));
        }
        // Any other operation under the registry prefix answers 404.
        return { 404, "text/html", "<html><title>404 - Not Found</title></html>", 0 };
    }

    // ---- The phone service ----
    if (path == QLatin1String(FakeSmsGateway::kPath)) {
        // The account is copied on every request, so changing smsUser or smsPass after
        // construction takes effect. m_sms is mutable because answer() is const.
        m_sms.user = smsUser;
        m_sms.pass = smsPass;
        return m_sms.answer(request);
    }
    if (path == QLatin1String("/sms/phones.php")) {
        // A wrong user or pass answers 401 before any special kennitala is looked at.
        if (item("user") != smsUser || item("pass") != smsPass)
            return { 401, "text/html; charset=utf-8",
                "<html><head><title>Aðgangi hafnað: rangt notandanafn eða lykilorð</title></head></html>", 0 };
        const QString kt = Kt_strip(item("ssid"));
        if (const auto broken = brokenReply(kt, timeoutDelayMs, true))
            return *broken;
        if (kt == QLatin1String(kServiceError))
            return { 500, "text/html; charset=utf-8",
                "<html><head><title>Villa í símaskrárþjónustu</title></head></html>", 0 };
        if (kt == QLatin1String(kEcho))
            return { 400, "text/html; charset=utf-8",
                "<html><head><title>Ógild beiðni: " + QUrl::fromPercentEncoding(request.path).toHtmlEscaped().toUtf8()
                    + "</title></head></html>",
                0 };
        const FakePerson *p = person(kt);
        // Someone with neither phones nor e-mail has no directory entry, so the reply reports zero
        // results, just as for an unknown kennitala.
        if (!p || (p->phones.isEmpty() && p->email.isEmpty()))
            return xml("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<searchResponse>"
                       "<totalResults>0</totalResults><people/></searchResponse>\r\n");
        // The last word of the name is the last name and all words before it the first name. For
        // example, "Ásgeir Þór Brynjarsson" gives "Ásgeir Þór" and "Brynjarsson".
        const QString first = p->name.section(QLatin1Char(' '), 0, -2);
        const QString last = p->name.section(QLatin1Char(' '), -1);
        QString s = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<searchResponse>")
            + tag("totalResults", QStringLiteral("1")) + QStringLiteral("\r\n<people><person>\r\n");
        s += tag("name", p->name) + tag("firstName", first) + tag("lastName", last) + QStringLiteral("\r\n");
        // directoryAddress, when set, overrides the registry's address, so a test can see the two
        // sources disagree.
        s += tag("address", p->directoryAddress.isEmpty() ? p->address : p->directoryAddress)
            + tag("postalStation", p->postcode + QLatin1Char(' ') + p->place) + QStringLiteral("\r\n");
        // The solicitationProhibited flag is true for every person.
        s += tag("occupation", p->job) + tag("email", p->email) + tag("solicitationProhibited", QStringLiteral("true"))
            + QStringLiteral("\r\n<phones>");
        // The phones keep their listed order, and for Hildur the mobile comes first.
        for (const QString &n : p->phones)
            s += QStringLiteral("<phone>") + tag("phoneNumber", n) + QStringLiteral("</phone>");
        s += QStringLiteral("</phones>\r\n</person></people>\r\n</searchResponse>\r\n");
        return xml(s.toUtf8());
    }

    // ---- The public directory's search page ----
    if (path == QLatin1String("/")) {
        const QString text = item("q");
        QString list;
        // Only people with phones are listed. The query is matched against name and address
        // together, so "kjarr" finds both parents at Kjarrmóar, and an empty query lists everyone
        // with a phone.
        for (const FakePerson &p : people())
            if (!p.phones.isEmpty() && nameMatches(p.name + QLatin1Char(' ') + p.address, text))
                list += QStringLiteral("<li>%1, %2: %3</li>")
                            .arg(esc(p.name), esc(p.address), esc(p.phones.join(QStringLiteral(", "))));
        const QString page
            = QStringLiteral("<html><head><meta charset=\"utf-8\"><title>Símaskrá (prófun)</title></head>"
                             "<body><h1>Leit: %1</h1><ul>%2</ul></body></html>")
                  .arg(esc(text), list.isEmpty() ? QStringLiteral("<li>Ekkert fannst</li>") : list);
        return { 200, "text/html; charset=utf-8", page.toUtf8(), 0 };
    }
    // Any other path answers 404.
    return { 404, "text/html", "<html><title>404 - Not Found</title></html>", 0 };
}

} // namespace glimra::test
