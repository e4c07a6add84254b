/*
 * Tests how a message body becomes a command call. valoreDaTestoJson reads the engine's JSON text
 * into a Valore tree, bounded by a length and a budget of values. leggiCorpo takes "name" and
 * "args" from that tree. Argomenti reads each argument by a string rule or an integer rule, and
 * Risposta carries the reply and its JSON form. A body that is not an object with a string "name"
 * gets "bad message". A string name that matches no command exactly gets "unknown".
 */
#include <cmath>
#include <limits>

#include "comune.h"

namespace quibra::test {
namespace {

using Tipo = Risposta::Tipo;

// Only the "name" member decides between "bad message" and "unknown". An "args" member that is not
// a list, or extra members, still let archive_info run and reply with an object.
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
  // Both commands are pointed into the scratch folder, so archive_info and prefs_load read nothing
  // outside the test. prefs_load then finds no file and gives the empty reply.
  env["QUIBRA_ARCHIVE_DIR"] = (dir / "arch").string();
  env["QUIBRA_PREFS_FILE"] = (dir / "prefs.json").string();
  for (const auto& c : casi) {
    SCOPED_TRACE(c.corpo);
    Risposta r = invia(bridge, json(c.corpo));
    EXPECT_EQ(r.tipo(), c.tipo);
    // Only error replies carry a text worth comparing; the other kinds are checked by type alone.
    if (c.tipo == Tipo::Errore) {
      EXPECT_EQ(r.testo(), c.errore);
    }
  }
}

TEST_F(BridgeTest, UndefinedBodyIsABadMessage) {
  // An undefined Valore and an object without "name" are refused the same way as malformed JSON
  // bodies.
  EXPECT_EQ(invia(bridge, Valore()), Risposta::conErrore("bad message"));
  EXPECT_EQ(invia(bridge, Valore::oggetto()), Risposta::conErrore("bad message"));
}

// Argument readers never refuse on type: a wrong kind reads as "" or 0, and the command goes on
// with that value.
TEST_F(BridgeTest, MistypedArgumentsReadAsEmptyOrZero) {
  env["QUIBRA_ARCHIVE_DIR"] = dir.string();
  scrivi(dir / "r.bin", "0123456789");
  // A save identifier given as a number is the empty string: not pending.
  Risposta id = invia(bridge, msg("save_begin", {"x.pdf"}));
  // The id 12 reads as "", which matches no pending save, so the chunk is refused even though a
  // save was begun.
  EXPECT_EQ(invia(bridge, msg("save_chunk", {12, "AAAA"})), Risposta::conErrore("chunk"));
  // Offsets given as digit strings read as 0; fractions are cut toward zero.
  EXPECT_EQ(invia(bridge, msg("archive_read", {"r.bin", "3", 2})).testo(), b64("01"));
  // Offset 2.9 becomes 2 and length 2.9 becomes 2, so bytes 2 and 3 come back, "23".
  EXPECT_EQ(invia(bridge, msg("archive_read", {"r.bin", 2.9, 2.9})).testo(), b64("23"));
  // Offset -2.9 becomes -2, yet the read starts from the first byte, like offset 0.
  EXPECT_EQ(invia(bridge, msg("archive_read", {"r.bin", -2.9, 3})).testo(), b64("012"));
  // true and null both read as 0 through the integer rule.
  EXPECT_EQ(invia(bridge, msg("archive_read", {"r.bin", true, 3})).testo(), b64("012"));
  EXPECT_EQ(invia(bridge, msg("archive_read", {"r.bin", Valore(), 3})).testo(), b64("012"));
  // No args at all: the name is "" (refused, empty reply).
  EXPECT_EQ(invia(bridge, json(R"({"name":"archive_read"})")).tipo(), Tipo::Vuota);
  // A name given as an object is "" too.
  EXPECT_EQ(invia(bridge, json(R"({"name":"archive_read","args":[{"n":"r.bin"},0,3]})")).tipo(), Tipo::Vuota);
  // The id wrapped in a list reads as "", so this finish matches no save and replies "missing".
  EXPECT_EQ(invia(bridge, msg("save_finish", {Valore::Lista{Valore(id.testo())}})),
            Risposta::conErrore("missing"));
}

// interoDa cuts toward zero and clamps to the int64 range, and NaN gives 0. 1e300 and the
// infinities clamp to max or min. The double nearest the int64 limit is 2^63, one past max, so it
// clamps too. 2^52+1 is held exactly by a double, so it passes through unchanged.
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

  // Only a number goes through the integer rule: 7.5 gives 7. The string "8", a boolean, null, a
  // list and an index past the end all give 0.
  Valore::Lista l{Valore(7.5), Valore("8"), Valore(true), Valore(), Valore(Valore::Lista{Valore(1)})};
  Argomenti a(&l);
  EXPECT_EQ(a.intero(0), 7);
  EXPECT_EQ(a.intero(1), 0);
  EXPECT_EQ(a.intero(2), 0);
  EXPECT_EQ(a.intero(3), 0);
  EXPECT_EQ(a.intero(4), 0);
  EXPECT_EQ(a.intero(99), 0);
}

// testo returns only string values, embedded NUL bytes included. Every other kind, an index past
// the end, and a default Argomenti with no list all give "".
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

// An "args" that is an object still gives a body, with zero arguments rather than a refusal.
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

// vuota and conErrore both serialize to "", but equality also compares the kind. So an empty reply
// differs from empty text, and an error differs from text with the same words.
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

// The body's JSON text as the engine writes it, read into the value tree.
TEST(CorpoJson, TextToValues) {
  // The replacement sequence expected wherever the text holds a surrogate that cannot be paired.
  const std::string fffd = "\xEF\xBF\xBD";
  struct Caso {
    std::string testo;
    std::string argomento;  // string argument 0 of {"args":[...]}
  };
  const Caso casi[] = {
      {R"(["a\u0000b"])", std::string("a\0b", 3)},
      {R"(["\u0000"])", std::string(1, '\0')},
      {R"(["x\ud800y"])", "x" + fffd + "y"},
      {R"(["x\udc00y"])", "x" + fffd + "y"},
      {R"(["\ud800"])", fffd},
      {R"(["\udbff\udbff\udfff"])", fffd + "\xF4\x8F\xBF\xBF"},
      {R"(["\ud83d\ude00"])", "\xF0\x9F\x98\x80"},
      {R"(["\uD83D\uDE00!"])", "\xF0\x9F\x98\x80!"},
      {R"(["\ud800\u0041"])", fffd + "A"},
      {R"(["\ud800\n"])", fffd + "\n"},
      {R"(["\\ud800"])", "\\ud800"},
      {R"(["\\\ud800"])", "\\" + fffd},
      {R"(["\"\ud800\""])", "\"" + fffd + "\""},
      {"[\"\xF0\x9F\x98\x80 \xC3\xA9\"]", "\xF0\x9F\x98\x80 \xC3\xA9"},
      {R"([""])", ""},
  };
  for (const auto& c : casi) {
    SCOPED_TRACE(c.testo);
    // nullopt means the text was refused; every case here must be accepted.
    auto v = valoreDaTestoJson(c.testo);
    ASSERT_TRUE(v);
    ASSERT_EQ(v->tipo(), Valore::Tipo::Lista);
    EXPECT_EQ(Argomenti(&v->lista()).testo(0), c.argomento);
  }
}

TEST(CorpoJson, NumbersAndMissingValuesReadAsBefore) {
  // The engine writes NaN as null, -0 as 0 and the infinities as the largest
  // numbers; the integer rule gives what the values themselves gave.
  auto v = valoreDaTestoJson(
      R"([null,0,-1.7976931348623157e+308,1.7976931348623157e+308,2.9,-2.9,true,"7",[1],{"a":1},)"
      R"(123456789012345680000,9007199254740993,-9223372036854775808,1e-7])");
  ASSERT_TRUE(v);
  Argomenti a(&v->lista());
  constexpr auto max = std::numeric_limits<std::int64_t>::max();
  constexpr auto min = std::numeric_limits<std::int64_t>::min();
  // Traced in order: null and 0 give 0, and the largest doubles clamp to min and max. 2.9 and -2.9
  // cut to 2 and -2. true, "7", [1] and {"a":1} give 0. 1.2e20 clamps to max. 9007199254740993 is
  // not a double and reads as 9007199254740992. The int64 minimum stays min, and 1e-7 cuts to 0.
  const std::int64_t attesi[] = {0, 0, min, max, 2, -2, 0, 0, 0, 0, max, 9007199254740992, min, 0};
  ASSERT_EQ(a.size(), std::size(attesi));
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a.intero(i), attesi[i]) << i;
  // The integer rule reads null and true as 0, but the values keep their own kinds.
  EXPECT_EQ(a.at(0)->tipo(), Valore::Tipo::Nullo);
  EXPECT_EQ(a.at(6)->tipo(), Valore::Tipo::Booleano);
}

TEST(CorpoJson, NumbersTooSmallReadAsZeroOfTheirSign) {
  // JSON.parse reads them so; too large ones stay refused.
  struct Caso {
    std::string numero;
    std::optional<double> atteso;  // nullopt: the text is refused
  };
  // Any underflow, even with a huge negative exponent or a long run of zeros, gives zero with the
  // text's sign. 5e-324 is kept as the smallest subnormal double. A 401-digit mantissa with e-300
  // gives 1e100. Any result past the double range, however it is written, refuses the whole text.
  const Caso casi[] = {
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {"1E-400", 0.0},
      {"0." + std::string(400, '0') + "1", 0.0},
      {"-0." + std::string(400, '0') + "7e+10", -0.0},
      {"1000e-400", 0.0},
      {"1e-99999999999999999999999", 0.0},
      {"5e-324", 5e-324},
      {"1" + std::string(400, '0') + "e-300", 1e100},
      {"1e400", std::nullopt},
      {"-1e400", std::nullopt},
      {"1" + std::string(400, '0'), std::nullopt},
      {"0.00001e+99999", std::nullopt},
  };
  for (const auto& c : casi) {
    SCOPED_TRACE(c.numero.substr(0, 40));
    auto v = valoreDaTestoJson("[" + c.numero + "]");
    if (!c.atteso) {
      EXPECT_FALSE(v);
      continue;
    }
    ASSERT_TRUE(v);
    const double d = v->lista().at(0).numero();
    EXPECT_EQ(d, *c.atteso);
    // EXPECT_EQ treats 0.0 and -0.0 as equal, so the sign is checked on its own.
    EXPECT_EQ(std::signbit(d), std::signbit(*c.atteso));
  }
  // Through the bridge: an integer argument that underflows reads as 0.
  FakeDesktop desk;
  Bridge bridge(desk, ImpostazioniBridge{});
  auto v = valoreDaTestoJson(R"({"name":"save_begin","args":["a.pdf",1e-400]})");
  ASSERT_TRUE(v);
  // A text reply means save_begin accepted the underflowing argument, read as 0, and returned a
  // save id.
  EXPECT_EQ(invia(bridge, *v).tipo(), Risposta::Tipo::Testo);
}

TEST(CorpoJson, BudgetOfValues) {
  // Every value counts, the body itself and those nested too deep to be kept.
  struct Caso {
    std::string testo;
    std::size_t valori;
  };
  // Each scalar, array and object counts as one value, and keys do not.
  // {"name":"x","args":["a",1,null]} gives the object, "x", the array and its three items: 6.
  const Caso casi[] = {
      {"0", 1},
      {"[]", 1},
      {"[0,0,0]", 4},
      {R"({"name":"x","args":["a",1,null]})", 6},
      {R"({"a":{"b":[true,false]}})", 5},
      {std::string(40, '[') + std::string(40, ']'), 40},
  };
  for (const auto& c : casi) {
    SCOPED_TRACE(c.testo);
    // The third parameter is the value budget: the exact count passes, and one less is refused.
    EXPECT_TRUE(valoreDaTestoJson(c.testo, kMaxCorpoJson, c.valori));
    EXPECT_FALSE(valoreDaTestoJson(c.testo, kMaxCorpoJson, c.valori - 1));
  }
  // A 62 MiB body of small numbers, as a page could send it for a chunk: a
  // "bad message" at once, whatever follows the budget (here not even JSON).
  auto zeri = [](std::size_t n) {
    // zeri leaves the array and object open, so each caller decides what follows the numbers.
    std::string t = R"({"name":"save_chunk","args":["x",[)";
    t.reserve(t.size() + 2 * n + 3);
    for (std::size_t i = 0; i < n; ++i) t += i ? ",0" : "0";
    return t;
  };
  // Exactly the budget once the body's own five values are counted, so dentro zeros pass and one
  // more fails.
  const std::size_t dentro = kMaxValoriCorpo - 5;  // the body, name, args, "x" and the array
  EXPECT_TRUE(valoreDaTestoJson(zeri(dentro) + "]]}"));
  EXPECT_FALSE(valoreDaTestoJson(zeri(dentro + 1) + "]]}"));
  // About 62 MiB of text, far past the budget, is refused like a body just one value over.
  EXPECT_FALSE(valoreDaTestoJson(zeri(31u << 20) + "]]}"));
  EXPECT_FALSE(valoreDaTestoJson(zeri(dentro + 1) + ",!"));
  FakeDesktop desk;
  Bridge bridge(desk, ImpostazioniBridge{});
  // A refused text reaches the bridge as an undefined Valore, which replies "bad message".
  EXPECT_EQ(invia(bridge, valoreDaTestoJson(zeri(dentro + 1) + "]]}").value_or(Valore())),
            Risposta::conErrore("bad message"));
  // The page script's serializer counts as the reader does.
  EXPECT_NE(serializzatoreCorpoJS().find("const budget = " + std::to_string(kMaxValoriCorpo) + ";"),
            std::string::npos);
}

TEST(CorpoJson, WholeBodiesThroughTheBridge) {
  struct Caso {
    std::string testo;
    const char* errore;  // "" when the command runs
  };
  // A null "args" reads as no arguments. A name holding a NUL or a lone surrogate is still a
  // string, so it gets "unknown" rather than "bad message".
  const Caso casi[] = {
      {R"({"name":"archive_info","args":[]})", ""},
      {R"({"name":"archive_info"})", ""},
      {R"({"name":"archive_info","args":null})", ""},
      {R"({"name":null})", "bad message"},
      {R"({"x":null})", "bad message"},
      {"{}", "bad message"},
      {"null", "bad message"},
      {R"("archive_info")", "bad message"},
      {R"({"name":"archive_info\u0000x"})", "unknown"},
      {R"({"name":"archive_info\ud800"})", "unknown"},
  };
  FakeDesktop desk;
  Bridge bridge(desk, ImpostazioniBridge{});
  for (const auto& c : casi) {
    SCOPED_TRACE(c.testo);
    auto v = valoreDaTestoJson(c.testo);
    ASSERT_TRUE(v);
    Risposta r = invia(bridge, *v);
    if (*c.errore)
      EXPECT_EQ(r, Risposta::conErrore(c.errore));
    else
      EXPECT_EQ(r.tipo(), Risposta::Tipo::Oggetto);
  }
}

TEST(CorpoJson, RefusedTexts) {
  // Nesting one level per value of the budget, as deep as any text the budget accepts.
  const std::size_t livelliLetti = kMaxValoriCorpo;
  const std::string profondo = std::string(livelliLetti, '[') + std::string(livelliLetti, ']');
  // Each text is malformed JSON or outside what the reader accepts: empty or cut short, trailing
  // commas, trailing data, a second top value, NaN or Infinity, overflow, a raw newline, bad or
  // short escapes, cut or surrogate UTF-8 bytes, or a lone NUL.
  for (const std::string& t :
       {std::string(), std::string("{"), std::string("[1,]"), std::string("[1] x"), std::string("[1][2]"),
        std::string("[NaN]"), std::string("[Infinity]"), std::string("[1e999]"), std::string("[\"a\nb\"]"),
        std::string("[\"\\x\"]"), std::string("[\"\\u12\"]"), std::string("[\"\xC3\"]"),
        std::string("[\"\xED\xA0\x80\"]"), std::string("{\"a\":1,}"), std::string(1, '\0')}) {
    EXPECT_FALSE(valoreDaTestoJson(t)) << t;
  }
  // Deep nesting, as deep as the budget of values allows, is read without
  // recursion and cut as before; 10 million levels are past the budget.
  EXPECT_FALSE(valoreDaTestoJson(std::string(10000000, '[') + std::string(10000000, ']')));
  auto v = valoreDaTestoJson(profondo);
  ASSERT_TRUE(v);
  const Valore* p = &*v;
  std::size_t livelli = 0;
  // Walks down single-item lists; the container where nesting was cut is left as null.
  while (p->tipo() == Valore::Tipo::Lista) {
    ++livelli;
    ASSERT_EQ(p->lista().size(), 1u);
    p = &p->lista()[0];
  }
  EXPECT_EQ(livelli, kProfonditaMax);
  EXPECT_EQ(p->tipo(), Valore::Tipo::Nullo);
  // The depth cut keeps the siblings that follow a cut container.
  std::string testo = "{\"a\":" + std::string(40, '[') + std::string(40, ']') + ",\"b\":\"ok\"}";
  auto o = valoreDaTestoJson(testo);
  ASSERT_TRUE(o);
  ASSERT_NE(o->membro("b"), nullptr);
  EXPECT_EQ(o->membro("b")->testo(), "ok");
}

TEST(CorpoJson, LengthBound) {
  // Padding keeps the text valid: only its length decides.
  auto lungo = [](std::size_t n) { return "[\"" + std::string(n - 4, 'A') + "\"]"; };
  // The second parameter is the length bound in bytes, so 100 passes and 101 is refused.
  EXPECT_TRUE(valoreDaTestoJson(lungo(100), 100));
  EXPECT_FALSE(valoreDaTestoJson(lungo(101), 100));
  EXPECT_TRUE(valoreDaTestoJson(lungo(kMaxCorpoJson)));
  EXPECT_FALSE(valoreDaTestoJson(lungo(kMaxCorpoJson + 1)));
  // Far above the web application's chunk of 4 MiB as Base64.
  EXPECT_GE(kMaxCorpoJson, 8 * (4u << 20) * 4 / 3);
}

}  // namespace
}  // namespace quibra::test
