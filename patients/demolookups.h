#pragma once
// The demo practice's look-up services: the local stand-ins that `glimra-fakes` (testsupport/)
// runs on 127.0.0.1 and the made-up account they take. The demo generator writes these into the
// demo's settings (the access code and the SMS address sealed, as every credential is); they open
// nothing but the stand-ins.
#include <QtGlobal>

namespace glimra::demo {

inline constexpr quint16 kLookupPort = 47318;
inline constexpr char kRegistryAccessCode[] = "Fake-Reg-7Hq2xK9p";
inline constexpr char kSmsUser[] = "stofa1";
inline constexpr char kSmsPass[] = "Fake-Sms-3mZt8Lw";

} // namespace glimra::demo
