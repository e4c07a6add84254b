#include <cmath>
#include <limits>

#include "comune.h"

namespace quibra::test {
namespace {

using Tipo = Risposta::Tipo;

TEST_F(BridgeTest, BodiesOfEveryShapeGetTheirReply) {
  struct Caso {
    const char* corpo;
    Tipo tipo;
    const char* errore;
  };
  const Caso casi[] = {
      {R"("archive_info")", Tipo::Errore, "bad message"},
      {"5", Tipo::Errore, "bad message"},
      {"null", Tipo::Errore, "bad message"},
      {"true", Tipo::Errore, "bad message"},
      {R"(["archive_info"])", Tipo::Errore, "bad message"},
      {"{}", Tipo::Errore, "bad message"},
      {R"({"args":[]})", Tipo::Errore, "bad message"},
      {R"({"name":5})", Tipo::Errore, "bad message"},
      {R"({"name":null})", Tipo::Errore, "bad message"},
      {R"({"name":["archive_info"]})", Tipo::Errore, "bad message"},
      {R"({"name":"nope"})", Tipo::Errore, "unknown"},
      {R"({"name":""})", Tipo::Errore, "unknown"},
      {R"({"name":"Archive_Info"})", Tipo::Errore, "unknown"},
      {R"({"name":"ARCHIVE_INFO"})", Tipo::Errore, "unknown"},
      {R"({"name":"archive_info "})", Tipo::Errore, "unknown"},
      {R"({"name":"archive_info"})", Tipo::Oggetto, ""},
      {R"({"name":"archive_info","args":{"0":"x"}})", Tipo::Oggetto, ""},
      {R"({"name":"archive_info","args":"x","extra":1})", Tipo::Oggetto, ""},
      {R"({"args":[],"name":"prefs_load"})", Tipo::Vuota, ""},
  };
  env["QUIBRA_ARCHIVE_DIR"] = (dir / "arch").string();
  env["QUIBRA_PREFS_FILE"] = (dir / "prefs.json").string();
  for (const auto& c : casi) {
    SCOPED_TRACE(c.corpo);
    Risposta r = invia(bridge, json(c.corpo));
    EXPECT_EQ(r.tipo(), c.tipo);
    if (c.tipo == Tipo::Errore) {
      EXPECT_EQ(r.testo(), c.errore);
    }
  }
}

TEST_F(BridgeTest, UndefinedBodyIsABadMessage) {
  EXPECT_EQ(invia(bridge, Valore()), Risposta::conErrore("bad message"));
  EXPECT_EQ(invia(bridge, Valore::oggetto()), Risposta::conErrore("bad message"));
}

TEST_F(BridgeTest, MistypedArgumentsReadAsEmptyOrZero) {
  env["QUIBRA_ARCHIVE_DIR"] = dir.string();
  scrivi(dir / "r.bin", "0123456789");
  // A save identifier given as a number is the empty string: not pending.
  Risposta id = invia(bridge, msg("save_begin", {"x.pdf"}));
  EXPECT_EQ(invia(bridge, msg("save_chunk", {12, "AAAA"})), Risposta::conErrore("chunk"));
  // Offsets given as digit strings read as 0; fractions are cut toward zero.
  EXPECT_EQ(invia(bridge, msg("archive_read", {"r.bin", "3", 2})).testo(), b64("01"));
  EXPECT_EQ(invia(bridge, msg("archive_read", {"r.bin", 2.9, 2.9})).testo(), b64("23"));
  EXPECT_EQ(invia(bridge, msg("archive_read", {"r.bin", -2.9, 3})).testo(), b64("012"));
  EXPECT_EQ(invia(bridge, msg("archive_read", {"r.bin", true, 3})).testo(), b64("012"));
  EXPECT_EQ(invia(bridge, msg("archive_read", {"r.bin", Valore(), 3})).testo(), b64("012"));
  // No args at all: the name is "" (refused, empty reply).
  EXPECT_EQ(invia(bridge, json(R"({"name":"archive_read"})")).tipo(), Tipo::Vuota);
  // A name given as an object is "" too.
  EXPECT_EQ(invia(bridge, json(R"({"name":"archive_read","args":[{"n":"r.bin"},0,3]})")).tipo(), Tipo::Vuota);
  EXPECT_EQ(invia(bridge, msg("save_finish", {Valore::Lista{Valore(id.testo())}})),
            Risposta::conErrore("missing"));
}

TEST(Argomenti, IntegerRule) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  constexpr auto max = std::numeric_limits<std::int64_t>::max();
  constexpr auto min = std::numeric_limits<std::int64_t>::min();
  struct Caso {
    double d;
    std::int64_t atteso;
  };
  const Caso casi[] = {{2.9, 2},
                       {-2.9, -2},
                       {-0.5, 0},
                       {0, 0},
                       {1e300, max},
                       {-1e300, min},
                       {inf, max},
                       {-inf, min},
                       {nan, 0},
                       {9.2233720368547758e18, max},
                       {-9.2233720368547758e18, min},
                       {4503599627370497.0, 4503599627370497}};
  for (const auto& c : casi) EXPECT_EQ(interoDa(c.d), c.atteso) << c.d;

  Valore::Lista l{Valore(7.5), Valore("8"), Valore(true), Valore(), Valore(Valore::Lista{Valore(1)})};
  Argomenti a(&l);
  EXPECT_EQ(a.intero(0), 7);
  EXPECT_EQ(a.intero(1), 0);
  EXPECT_EQ(a.intero(2), 0);
  EXPECT_EQ(a.intero(3), 0);
  EXPECT_EQ(a.intero(4), 0);
  EXPECT_EQ(a.intero(99), 0);
}

TEST(Argomenti, StringRule) {
  Valore::Lista l{Valore("ok"),
                  Valore(12),
                  Valore(),
                  Valore(false),
                  Valore::oggetto({{"a", Valore("b")}}),
                  Valore(std::string("a\0b", 3))};
  Argomenti a(&l);
  EXPECT_EQ(a.testo(0), "ok");
  for (std::size_t i = 1; i <= 4; ++i) EXPECT_EQ(a.testo(i), "") << i;
  EXPECT_EQ(a.testo(5), std::string("a\0b", 3));
  EXPECT_EQ(a.testo(6), "");
  EXPECT_EQ(Argomenti().testo(0), "");
}

TEST(Corpo, NameAndArgs) {
  Valore corpo = json(R"({"name":"x","args":[1,"two"]})");
  auto c = leggiCorpo(corpo);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->name, "x");
  EXPECT_EQ(c->args.size(), 2u);
  EXPECT_EQ(c->args.testo(1), "two");
  Valore altro = json(R"({"name":"x","args":{"0":1}})");
  auto senza = leggiCorpo(altro);
  ASSERT_TRUE(senza);
  EXPECT_EQ(senza->args.size(), 0u);
}

TEST(RispostaJson, ValueKindsAsJson) {
  EXPECT_EQ(Risposta::vero().json(), "true");
  EXPECT_EQ(Risposta::diTesto("a\"b").json(), R"("a\"b")");
  EXPECT_EQ(Risposta::diOggetto({{"dir", "/x"}}).json(), R"({"dir":"/x"})");
  EXPECT_EQ(
      Risposta::diLista({{{"name", std::string("a")}, {"size", std::int64_t{3}}, {"mtime", 1.5}}}).json(),
      R"([{"name":"a","size":3,"mtime":1.5}])");
  EXPECT_EQ(Risposta::vuota().json(), "");
  EXPECT_EQ(Risposta::conErrore("x").json(), "");
  EXPECT_NE(Risposta::vuota(), Risposta::diTesto(""));
  EXPECT_NE(Risposta::conErrore("x"), Risposta::diTesto("x"));
}

}  // namespace
}  // namespace quibra::test
