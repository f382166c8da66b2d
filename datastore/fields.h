#pragma once
// The name of every table, field and index of the catalogue as a constant that the compiler
// checks: db::patient::table, db::patient::name, db::patient::ix::namex. A misspelled constant
// does not build; a name in a string that the catalogue does not know is a program fault when
// it is used (Report_fault). The layouts themselves stay in catalogue.cpp alone, and
// fields_test holds these names to it. The 52 tooth fields of the patient table come from
// toothFieldName(). Use the constants in new code and in the code you touch.
#include "datastore/catalogue.h"

namespace glimra::db {

// Patient.DB
namespace patient {
inline constexpr glimra::Name table = u"Patient.DB";
inline constexpr glimra::Name name = u"name";
inline constexpr glimra::Name address0 = u"address0";
inline constexpr glimra::Name address1 = u"address1";
inline constexpr glimra::Name address2 = u"address2";
inline constexpr glimra::Name address3 = u"address3";
inline constexpr glimra::Name address4 = u"address4";
inline constexpr glimra::Name postcode = u"postcode";
inline constexpr glimra::Name id = u"id";
inline constexpr glimra::Name pgroup = u"pgroup";
inline constexpr glimra::Name was = u"was";
inline constexpr glimra::Name reference = u"reference";
inline constexpr glimra::Name hphone = u"hphone";
inline constexpr glimra::Name wphone = u"wphone";
inline constexpr glimra::Name job = u"job";
inline constexpr glimra::Name birth_date = u"birth_date";
inline constexpr glimra::Name confine_date = u"confine_date";
inline constexpr glimra::Name init_adm_date = u"init_adm_date";
inline constexpr glimra::Name re_adm_date = u"re_adm_date";
inline constexpr glimra::Name term_date = u"term_date";
inline constexpr glimra::Name accept_date = u"accept_date";
inline constexpr glimra::Name exam_date = u"exam_date";
inline constexpr glimra::Name complete_date = u"complete_date";
inline constexpr glimra::Name last_date = u"last_date";
inline constexpr glimra::Name next_date = u"next_date";
inline constexpr glimra::Name rec_date = u"rec_date";
inline constexpr glimra::Name rec_duration = u"rec_duration";
inline constexpr glimra::Name rec_text = u"rec_text";
inline constexpr glimra::Name rec_repeat = u"rec_repeat";
inline constexpr glimra::Name guardian = u"guardian";
inline constexpr glimra::Name guardian_id = u"guardian_id";
inline constexpr glimra::Name gender = u"gender";
inline constexpr glimra::Name type = u"type";
inline constexpr glimra::Name kost = u"kost";
inline constexpr glimra::Name paid = u"paid";
inline constexpr glimra::Name punique = u"punique";
inline constexpr glimra::Name family = u"family";
inline constexpr glimra::Name perio_count = u"perio_count";
inline constexpr glimra::Name perio = u"perio";
inline constexpr glimra::Name perio_hex = u"perio_hex";
inline constexpr glimra::Name app_struct = u"app_struct";
inline constexpr glimra::Name warn_flag = u"warn_flag";
inline constexpr glimra::Name rec_num = u"rec_num";
inline constexpr glimra::Name eldri_stat_date = u"eldri_stat_date";
inline constexpr glimra::Name gsm = u"gsm";
inline constexpr glimra::Name trpros = u"trpros";
inline constexpr glimra::Name email = u"email";
inline constexpr glimra::Name gsmop = u"gsmop";
inline constexpr glimra::Name tooth_format = u"tooth_format";
// the stored fields in their order (the 52 tooth fields: toothFieldName)
inline constexpr glimra::Name all[] = { name, address0, address1, address2, address3, address4, postcode, id, pgroup,
    was, reference, hphone, wphone, job, birth_date, confine_date, init_adm_date, re_adm_date, term_date, accept_date,
    exam_date, complete_date, last_date, next_date, rec_date, rec_duration, rec_text, rec_repeat, guardian, guardian_id,
    gender, type, kost, paid, punique, family, perio_count, perio, perio_hex, app_struct, warn_flag, rec_num,
    eldri_stat_date, gsm, trpros, email, gsmop, tooth_format };
namespace ix {
inline constexpr glimra::Name namex = u"namex";
inline constexpr glimra::Name idx = u"idx";
inline constexpr glimra::Name recallx = u"recallx";
} // namespace ix
} // namespace patient

// puniq.db
namespace puniq {
inline constexpr glimra::Name table = u"puniq.db";
inline constexpr glimra::Name punique = u"punique";
inline constexpr glimra::Name notunr = u"notunr";
// the stored fields in their order
inline constexpr glimra::Name all[] = { punique, notunr };
} // namespace puniq

// rec.db
namespace rec {
inline constexpr glimra::Name table = u"rec.db";
inline constexpr glimra::Name punique = u"punique";
inline constexpr glimra::Name num = u"num";
inline constexpr glimra::Name rdate = u"rdate";
inline constexpr glimra::Name number = u"number";
inline constexpr glimra::Name text = u"text";
inline constexpr glimra::Name effect = u"effect";
inline constexpr glimra::Name rsum = u"rsum";
inline constexpr glimra::Name flags = u"flags";
inline constexpr glimra::Name flagsb = u"flagsb";
inline constexpr glimra::Name marked = u"marked";
inline constexpr glimra::Name TR = u"TR";
inline constexpr glimra::Name bokf = u"bokf";
// computed, read like the stored fields
inline constexpr glimra::Name tooth = u"tooth";
inline constexpr glimra::Name fletir = u"fletir";
inline constexpr glimra::Name kostn = u"kostn";
inline constexpr glimra::Name greitt = u"greitt";
inline constexpr glimra::Name marg = u"marg";
inline constexpr glimra::Name TRalagpr = u"TRalagpr";
inline constexpr glimra::Name TRalag = u"TRalag";
// the stored fields in their order
inline constexpr glimra::Name all[]
    = { punique, num, rdate, number, text, effect, rsum, flags, flagsb, marked, TR, bokf };
namespace ix {
inline constexpr glimra::Name rdatex2 = u"rdatex2";
} // namespace ix
} // namespace rec

// fee.db
namespace fee {
inline constexpr glimra::Name table = u"fee.db";
inline constexpr glimra::Name num = u"num";
inline constexpr glimra::Name flags = u"flags";
inline constexpr glimra::Name effect = u"effect";
inline constexpr glimra::Name description = u"description";
inline constexpr glimra::Name fee0 = u"fee0";
inline constexpr glimra::Name fee1 = u"fee1";
inline constexpr glimra::Name realnum = u"realnum";
inline constexpr glimra::Name radherra = u"radherra";
inline constexpr glimra::Name trnum = u"trnum";
inline constexpr glimra::Name fee2 = u"fee2";
// the stored fields in their order
inline constexpr glimra::Name all[] = { num, flags, effect, description, fee0, fee1, realnum, radherra, trnum, fee2 };
namespace ix {
inline constexpr glimra::Name feenumx = u"feenumx";
} // namespace ix
} // namespace fee

// effect.db
namespace effect {
inline constexpr glimra::Name table = u"effect.db";
inline constexpr glimra::Name effect = u"effect";
inline constexpr glimra::Name text = u"text";
// the stored fields in their order
inline constexpr glimra::Name all[] = { effect, text };
} // namespace effect

// TEXTI.DB
namespace texti {
inline constexpr glimra::Name table = u"TEXTI.DB";
inline constexpr glimra::Name Unique = u"Unique";
inline constexpr glimra::Name Text = u"Text";
inline constexpr glimra::Name Diag = u"Diag";
inline constexpr glimra::Name Warn = u"Warn";
// the stored fields in their order
inline constexpr glimra::Name all[] = { Unique, Text, Diag, Warn };
} // namespace texti

// LTexti.db
namespace ltexti {
inline constexpr glimra::Name table = u"LTexti.db";
inline constexpr glimra::Name Uniq = u"Uniq";
inline constexpr glimra::Name Ref = u"Ref";
inline constexpr glimra::Name Text = u"Text";
// the stored fields in their order
inline constexpr glimra::Name all[] = { Uniq, Ref, Text };
} // namespace ltexti

// AETLUN.DB
namespace aetlun {
inline constexpr glimra::Name table = u"AETLUN.DB";
inline constexpr glimra::Name Uniq = u"Uniq";
inline constexpr glimra::Name Lin = u"Lin";
inline constexpr glimra::Name Adg = u"Adg";
inline constexpr glimra::Name Fj = u"Fj";
inline constexpr glimra::Name V = u"V";
inline constexpr glimra::Name A = u"A";
inline constexpr glimra::Name T = u"T";
// computed, read like the stored fields
inline constexpr glimra::Name alls = u"alls";
// the stored fields in their order
inline constexpr glimra::Name all[] = { Uniq, Lin, Adg, Fj, V, A, T };
} // namespace aetlun

// SIMAR.DB
namespace simar {
inline constexpr glimra::Name table = u"SIMAR.DB";
inline constexpr glimra::Name Name = u"Name";
inline constexpr glimra::Name Tel = u"Tel";
inline constexpr glimra::Name Texti = u"Texti";
// the stored fields in their order
inline constexpr glimra::Name all[] = { Name, Tel, Texti };
namespace ix {
inline constexpr glimra::Name namex = u"namex";
} // namespace ix
} // namespace simar

// dagbok.DB
namespace dagbok {
inline constexpr glimra::Name table = u"dagbok.DB";
inline constexpr glimra::Name Dags = u"Dags";
inline constexpr glimra::Name Slot = u"Slot";
inline constexpr glimra::Name Uniq = u"Uniq";
inline constexpr glimra::Name Flags = u"Flags";
inline constexpr glimra::Name Len = u"Len";
inline constexpr glimra::Name Texti = u"Texti";
inline constexpr glimra::Name gefid = u"gefid";
// the stored fields in their order
inline constexpr glimra::Name all[] = { Dags, Slot, Uniq, Flags, Len, Texti, gefid };
namespace ix {
inline constexpr glimra::Name uniqx = u"uniqx";
inline constexpr glimra::Name uniq2x = u"uniq2x";
} // namespace ix
} // namespace dagbok

// faerslur.DB
namespace faerslur {
inline constexpr glimra::Name table = u"faerslur.DB";
inline constexpr glimra::Name Dags = u"Dags";
inline constexpr glimra::Name Ser = u"Ser";
inline constexpr glimra::Name Uniq = u"Uniq";
inline constexpr glimra::Name Lina = u"Lina";
inline constexpr glimra::Name Flags = u"Flags";
inline constexpr glimra::Name Upph = u"Upph";
inline constexpr glimra::Name numer = u"numer";
// the stored fields in their order
inline constexpr glimra::Name all[] = { Dags, Ser, Uniq, Lina, Flags, Upph, numer };
namespace ix {
inline constexpr glimra::Name uniq2x = u"uniq2x";
} // namespace ix
} // namespace faerslur

// gironum.DB
namespace gironum {
inline constexpr glimra::Name table = u"gironum.DB";
inline constexpr glimra::Name Ref = u"Ref";
inline constexpr glimra::Name Uniq = u"Uniq";
inline constexpr glimra::Name Dags = u"Dags";
inline constexpr glimra::Name Gironr = u"Gironr";
inline constexpr glimra::Name Upphaed = u"Upphaed";
// the stored fields in their order
inline constexpr glimra::Name all[] = { Ref, Uniq, Dags, Gironr, Upphaed };
namespace ix {
inline constexpr glimra::Name uniqx = u"uniqx";
} // namespace ix
} // namespace gironum

// hold.db
namespace hold {
inline constexpr glimra::Name table = u"hold.db";
inline constexpr glimra::Name Ref = u"Ref";
inline constexpr glimra::Name Uniq = u"Uniq";
inline constexpr glimra::Name Dags = u"Dags";
inline constexpr glimra::Name Hold_efri = u"Hold_efri";
inline constexpr glimra::Name Hold_nedri = u"Hold_nedri";
inline constexpr glimra::Name Pokar_efri = u"Pokar_efri";
inline constexpr glimra::Name Pokar_nedri = u"Pokar_nedri";
inline constexpr glimra::Name Syklar_efri = u"Syklar_efri";
inline constexpr glimra::Name Syklar_nedri = u"Syklar_nedri";
inline constexpr glimra::Name Blaeding_efri = u"Blaeding_efri";
inline constexpr glimra::Name Blaeding_nedri = u"Blaeding_nedri";
inline constexpr glimra::Name PFT = u"PFT";
inline constexpr glimra::Name Horfur = u"Horfur";
// the stored fields in their order
inline constexpr glimra::Name all[] = { Ref, Uniq, Dags, Hold_efri, Hold_nedri, Pokar_efri, Pokar_nedri, Syklar_efri,
    Syklar_nedri, Blaeding_efri, Blaeding_nedri, PFT, Horfur };
namespace ix {
inline constexpr glimra::Name uniqx = u"uniqx";
} // namespace ix
} // namespace hold

// FylgiSkj.DB
namespace fylgiskj {
inline constexpr glimra::Name table = u"FylgiSkj.DB";
inline constexpr glimra::Name Ser = u"Ser";
inline constexpr glimra::Name Uniq = u"Uniq";
inline constexpr glimra::Name Type = u"Type";
inline constexpr glimra::Name Subtype = u"Subtype";
inline constexpr glimra::Name Dags = u"Dags";
inline constexpr glimra::Name Dags2 = u"Dags2";
inline constexpr glimra::Name Flags = u"Flags";
inline constexpr glimra::Name Size = u"Size";
inline constexpr glimra::Name Blob = u"Blob";
inline constexpr glimra::Name Lys = u"Lys";
inline constexpr glimra::Name Skyring = u"Skyring";
// the stored fields in their order
inline constexpr glimra::Name all[] = { Ser, Uniq, Type, Subtype, Dags, Dags2, Flags, Size, Blob, Lys, Skyring };
namespace ix {
inline constexpr glimra::Name uniqx = u"uniqx";
} // namespace ix
} // namespace fylgiskj

// BidListi.db
namespace bidlisti {
inline constexpr glimra::Name table = u"BidListi.db";
inline constexpr glimra::Name Uniq = u"Uniq";
inline constexpr glimra::Name Dags = u"Dags";
inline constexpr glimra::Name Texti = u"Texti";
// the stored fields in their order
inline constexpr glimra::Name all[] = { Uniq, Dags, Texti };
namespace ix {
inline constexpr glimra::Name dagsx = u"dagsx";
} // namespace ix
} // namespace bidlisti

// Lyf.db
namespace lyf {
inline constexpr glimra::Name table = u"Lyf.db";
inline constexpr glimra::Name Texti = u"Texti";
inline constexpr glimra::Name notkun = u"notkun";
// the stored fields in their order
inline constexpr glimra::Name all[] = { Texti, notkun };
} // namespace lyf

// laesing.db
namespace laesing {
inline constexpr glimra::Name table = u"laesing.db";
inline constexpr glimra::Name Merki = u"Merki";
// the stored fields in their order
inline constexpr glimra::Name all[] = { Merki };
} // namespace laesing

// Leit.DB
namespace leit {
inline constexpr glimra::Name table = u"Leit.DB";
inline constexpr glimra::Name Name = u"Name";
inline constexpr glimra::Name Uniq = u"Uniq";
inline constexpr glimra::Name Address0 = u"Address0";
inline constexpr glimra::Name Postcode = u"Postcode";
inline constexpr glimra::Name Id = u"Id";
// the stored fields in their order
inline constexpr glimra::Name all[] = { Name, Uniq, Address0, Postcode, Id };
namespace ix {
inline constexpr glimra::Name Name = u"Name";
inline constexpr glimra::Name Uniq = u"Uniq";
} // namespace ix
} // namespace leit

// SMS_send.db
namespace sms_send {
inline constexpr glimra::Name table = u"SMS_send.db";
inline constexpr glimra::Name Sent = u"Sent";
inline constexpr glimra::Name Id = u"Id";
inline constexpr glimra::Name Name = u"Name";
inline constexpr glimra::Name To = u"To";
inline constexpr glimra::Name Text = u"Text";
inline constexpr glimra::Name Result = u"Result";
inline constexpr glimra::Name Via = u"Via";
// the stored fields in their order
inline constexpr glimra::Name all[] = { Sent, Id, Name, To, Text, Result, Via };
} // namespace sms_send

// DiaryStamp.DB
namespace diarystamp {
inline constexpr glimra::Name table = u"DiaryStamp.DB";
inline constexpr glimra::Name Stamp = u"Stamp";
// the stored fields in their order
inline constexpr glimra::Name all[] = { Stamp };
} // namespace diarystamp

// AldurBarna.db
namespace aldurbarna {
inline constexpr glimra::Name table = u"AldurBarna.db";
inline constexpr glimra::Name Aldur = u"Aldur";
inline constexpr glimra::Name Hlutfall = u"Hlutfall";
inline constexpr glimra::Name Gildir_fra = u"Gildir_frá";
// the stored fields in their order
inline constexpr glimra::Name all[] = { Aldur, Hlutfall, Gildir_fra };
} // namespace aldurbarna

// Barnataxti.db
namespace barnataxti {
inline constexpr glimra::Name table = u"Barnataxti.db";
inline constexpr glimra::Name Lykill = u"Lykill";
inline constexpr glimra::Name Heiti = u"Heiti";
inline constexpr glimra::Name Verd = u"Verð";
inline constexpr glimra::Name SF = u"SF";
inline constexpr glimra::Name Athugasemdir = u"Athugasemdir";
// the stored fields in their order
inline constexpr glimra::Name all[] = { Lykill, Heiti, Verd, SF, Athugasemdir };
namespace ix {
inline constexpr glimra::Name lykillx = u"lykillx";
} // namespace ix
} // namespace barnataxti

// Aldradir.db
namespace aldradir {
inline constexpr glimra::Name table = u"Aldradir.db";
inline constexpr glimra::Name Lykill = u"Lykill";
inline constexpr glimra::Name Heiti = u"Heiti";
inline constexpr glimra::Name Verd = u"Verð";
inline constexpr glimra::Name SF = u"SF";
inline constexpr glimra::Name Athugasemdir = u"Athugasemdir";
// the stored fields in their order
inline constexpr glimra::Name all[] = { Lykill, Heiti, Verd, SF, Athugasemdir };
namespace ix {
inline constexpr glimra::Name lykillx = u"lykillx";
} // namespace ix
} // namespace aldradir

// PNUM.DB
namespace pnum {
inline constexpr glimra::Name table = u"PNUM.DB";
inline constexpr glimra::Name Num = u"Num";
inline constexpr glimra::Name Sveit = u"Sveit";
// the stored fields in their order
inline constexpr glimra::Name all[] = { Num, Sveit };
namespace ix {
inline constexpr glimra::Name sveitx = u"sveitx";
} // namespace ix
} // namespace pnum

// tjodskra.db
namespace tjodskra {
inline constexpr glimra::Name table = u"tjodskra.db";
inline constexpr glimra::Name Kennitala = u"Kennitala";
inline constexpr glimra::Name Fnr = u"Fnr";
inline constexpr glimra::Name Nafn = u"Nafn";
inline constexpr glimra::Name Pnr = u"Pnr";
inline constexpr glimra::Name Heimili = u"Heimili";
// the stored fields in their order
inline constexpr glimra::Name all[] = { Kennitala, Fnr, Nafn, Pnr, Heimili };
namespace ix {
inline constexpr glimra::Name nafnix = u"nafnix";
inline constexpr glimra::Name fnrix = u"fnrix";
} // namespace ix
} // namespace tjodskra

// girolist.db
namespace girolist {
inline constexpr glimra::Name table = u"girolist.db";
inline constexpr glimra::Name Sel = u"Sel";
inline constexpr glimra::Name Done = u"Done";
inline constexpr glimra::Name Uniq = u"Uniq";
inline constexpr glimra::Name Name = u"Name";
inline constexpr glimra::Name Upphaed = u"Upphaed";
inline constexpr glimra::Name Ref = u"Ref";
inline constexpr glimra::Name Id = u"Id";
inline constexpr glimra::Name Heima1 = u"Heima1";
inline constexpr glimra::Name Heima2 = u"Heima2";
// computed, read like the stored fields
inline constexpr glimra::Name dags = u"dags";
// the stored fields in their order
inline constexpr glimra::Name all[] = { Sel, Done, Uniq, Name, Upphaed, Ref, Id, Heima1, Heima2 };
namespace ix {
inline constexpr glimra::Name uniqx = u"uniqx";
} // namespace ix
} // namespace girolist

} // namespace glimra::db
