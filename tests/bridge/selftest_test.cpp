/*
 * Tests the bridge's self-test commands (selftest_done, selftest_log, selftest_snapshot,
 * selftest_input) and the input-script parser eventiDaCopione. Self-test mode is on when
 * QUIBRA_SELFTEST names a result path; the log goes to that path plus ".log" and snapshots go
 * beside it. The fixture's prova records quits, stored snapshot completions and input batches.
 * Tests answer asynchronous commands by calling those stored completions themselves, then check
 * the replies collected by inviaAsync.
 */
#include <tuple>

#include "bridge/copione_input.h"
#include "comune.h"

namespace quibra::test {
namespace {

using Tipo = Risposta::Tipo;
using T = InputEvent::Type;

class SelftestTest : public BridgeTest {
 protected:
  // Creates dir/run before setting the variable, so the result, log and snapshots all have a
  // directory to be written into.
  void attiva() {
    risultato = dir / "run" / "out.json";
    fs::create_directories(risultato.parent_path());
    env["QUIBRA_SELFTEST"] = risultato.string();
  }
  fs::path risultato;
};

// Outside self-test mode the commands are there and do nothing: the log and
// the verdict are taken and dropped, a screenshot or input is refused.
TEST_F(SelftestTest, OutsideSelftestModeTheCommandsDoNothing) {
  // Each case holds the command name, its one argument and the reply expected while self-test mode
  // is off.
  const std::tuple<const char*, const char*, Risposta> casi[] = {
      {"selftest_done", "{}", Risposta::vero()},
      {"selftest_log", "fuori", Risposta::vero()},
      {"selftest_snapshot", "x", Risposta::conErrore("no")},
      {"selftest_input", "[]", Risposta::conErrore("no")}};
  for (const auto& [nome, arg, attesa] : casi) EXPECT_EQ(invia(bridge, msg(nome, {arg})), attesa) << nome;
  EXPECT_EQ(prova.uscite, 0);
  EXPECT_TRUE(prova.istantanee.empty());
  EXPECT_TRUE(prova.input.empty());
  attiva();
  // Once self-test mode is on, snapshot and input replies wait for completions that are never
  // called here, so only the absence of an "unknown" error is checked for every command.
  for (const auto& [nome, arg, _] : casi) {
    const auto rs = inviaAsync(bridge, msg(nome, {arg}));
    for (const auto& r : *rs) EXPECT_NE(r, Risposta::conErrore("unknown")) << nome;
  }
  // The done case wrote out.json and the log case wrote out.json.log; no PNG appears because no
  // snapshot completion was called.
  EXPECT_EQ(fileIn(dir / "run"), (std::vector<std::string>{"out.json", "out.json.log"}));
}

TEST_F(SelftestTest, LogAppendsLinesAndCreatesTheFile) {
  attiva();
  EXPECT_EQ(invia(bridge, msg("selftest_log", {"a"})), Risposta::vero());
  EXPECT_EQ(invia(bridge, msg("selftest_log", {"b"})), Risposta::vero());
  // A log call with no argument still appends a newline, which gives the empty last line in
  // "a\nb\n\n".
  EXPECT_EQ(invia(bridge, msg("selftest_log")), Risposta::vero());
  EXPECT_EQ(leggi(risultato.string() + ".log"), "a\nb\n\n");
  // Logging never creates the result file itself.
  EXPECT_EQ(fileIn(dir / "run"), std::vector<std::string>{"out.json.log"});
  // An unwritable log still replies true.
  env["QUIBRA_SELFTEST"] = (dir / "no" / "out.json").string();
  EXPECT_EQ(invia(bridge, msg("selftest_log", {"x"})), Risposta::vero());
}

TEST_F(SelftestTest, LogKeepsWhatWasThere) {
  attiva();
  scrivi(risultato.string() + ".log", "prima\n");
  invia(bridge, msg("selftest_log", {"dopo"}));
  EXPECT_EQ(leggi(risultato.string() + ".log"), "prima\ndopo\n");
}

TEST_F(SelftestTest, DoneWritesTheResultRepliesThenQuits) {
  attiva();
  // Old content longer than the new result would leave a visible tail if the file were only
  // overwritten in place instead of replaced.
  scrivi(risultato, "old result that is longer");
  // The page has its reply before the quit is asked for.
  std::vector<int> usciteAllaRisposta;
  // The callback records the quit count at reply time; finding {0} after ricevi returns shows the
  // reply came before the quit.
  bridge.ricevi(msg("selftest_done", {"{\"ok\":true}"}), [&](Risposta r) {
    EXPECT_EQ(r, Risposta::vero());
    usciteAllaRisposta.push_back(prova.uscite);
  });
  EXPECT_EQ(usciteAllaRisposta, std::vector{0});
  EXPECT_EQ(prova.uscite, 1);
  EXPECT_EQ(leggi(risultato), "{\"ok\":true}");
  // A result that cannot be written still replies true and quits.
  env["QUIBRA_SELFTEST"] = (dir / "no" / "out.json").string();
  EXPECT_EQ(invia(bridge, msg("selftest_done", {"x"})), Risposta::vero());
  EXPECT_EQ(prova.uscite, 2);
}

TEST_F(SelftestTest, SnapshotWantsTheWebView) {
  attiva();
  // Without the web view the snapshot is refused at once and no completion is stored.
  prova.web = false;
  EXPECT_EQ(invia(bridge, msg("selftest_snapshot", {"x"})), Risposta::conErrore("no"));
  EXPECT_TRUE(prova.istantanee.empty());
}

TEST_F(SelftestTest, SnapshotWritesThePngBesideTheResult) {
  attiva();
  // Each request stores one completion in prova.istantanee, in request order. "step/1" becomes
  // step_1.png, and no name gives just ".png".
  auto a = inviaAsync(bridge, msg("selftest_snapshot", {"step/1"}));
  auto b = inviaAsync(bridge, msg("selftest_snapshot"));
  auto c = inviaAsync(bridge, msg("selftest_snapshot", {"errore"}));
  auto d = inviaAsync(bridge, msg("selftest_snapshot", {"niente"}));
  ASSERT_EQ(prova.istantanee.size(), 4u);
  EXPECT_TRUE(a->empty());  // the reply comes from the completion
  DesktopSelftest::Png png{0x89, 'P', 'N', 'G', 0, 1};
  // PNG bytes mean write the file and reply with its path; error text becomes the error reply;
  // neither gives the error "snapshot".
  prova.istantanee[0](png, std::nullopt);
  prova.istantanee[1](png, std::nullopt);
  prova.istantanee[2](std::nullopt, "There was an error creating the snapshot");
  prova.istantanee[3](std::nullopt, std::nullopt);
  EXPECT_EQ(*a, std::vector{Risposta::diTesto((dir / "run" / "step_1.png").string())});
  EXPECT_EQ(*b, std::vector{Risposta::diTesto((dir / "run" / ".png").string())});
  EXPECT_EQ(*c, std::vector{Risposta::conErrore("There was an error creating the snapshot")});
  EXPECT_EQ(*d, std::vector{Risposta::conErrore("snapshot")});
  // The bytes are written as given, including the NUL, so six bytes are compared.
  EXPECT_EQ(leggi(dir / "run" / "step_1.png"), std::string("\x89PNG\0\x01", 6));
}

TEST_F(SelftestTest, SnapshotWriteErrorIsTheSystemText) {
  // The result's directory does not exist, so writing the PNG fails and the reply carries the
  // system's text for that error.
  env["QUIBRA_SELFTEST"] = (dir / "no" / "out.json").string();
  auto r = inviaAsync(bridge, msg("selftest_snapshot", {"x"}));
  prova.istantanee.at(0)(DesktopSelftest::Png{1}, std::nullopt);
  EXPECT_EQ(*r, std::vector{Risposta::conErrore("No such file or directory")});
}

TEST_F(SelftestTest, InputPreconditions) {
  attiva();
  // Refused: empty, non-JSON, an object, arrays holding a number or an array, and a JSON string.
  for (const char* cattivo : {"", "x", "{}", "[1]", "[{\"t\":\"click\"},2]", "[[]]", "\"[]\""})
    EXPECT_EQ(invia(bridge, msg("selftest_input", {cattivo})), Risposta::conErrore("no")) << cattivo;
  prova.finestra = false;
  EXPECT_EQ(invia(bridge, msg("selftest_input", {"[]"})), Risposta::conErrore("no"));
  prova.finestra = true;
  prova.web = false;
  EXPECT_EQ(invia(bridge, msg("selftest_input", {"[]"})), Risposta::conErrore("no"));
  EXPECT_TRUE(prova.input.empty());
}

TEST_F(SelftestTest, InputRepliesAfterThePlayerIsDone) {
  attiva();
  // One click becomes a down and an up event, passed to the player as one batch; the reply waits
  // for inputFatto.
  auto r = inviaAsync(bridge, msg("selftest_input", {R"([{"t":"click","x":10,"y":20}])"}));
  ASSERT_EQ(prova.input.size(), 1u);
  EXPECT_EQ(prova.input[0].size(), 2u);
  EXPECT_TRUE(r->empty());
  prova.inputFatto[0]();
  EXPECT_EQ(*r, std::vector{Risposta::vero()});
  // Even an empty script goes to the player and replies only after its completion.
  auto vuoto = inviaAsync(bridge, msg("selftest_input", {"[]"}));
  EXPECT_TRUE(prova.input.at(1).empty());
  prova.inputFatto[1]();
  EXPECT_EQ(*vuoto, std::vector{Risposta::vero()});
}

// Mouse events carry no key code or characters; key events have zero coordinates.
InputEvent mouse(T t, double x, double y) { return InputEvent{t, x, y, 0, "", false}; }
InputEvent tasto(T t, std::uint16_t code, std::string chars, bool cmd = false) {
  return InputEvent{t, 0, 0, code, std::move(chars), cmd};
}

TEST(CopioneInput, EventsPerStep) {
  auto ev = eventiDaCopione(R"([
    {"t":"click","x":10,"y":20},
    {"t":"drag","x0":0,"y0":0,"x1":80,"y1":40},
    {"t":"scroll","x":1},
    {"x":1},
    {"t":"key","code":8,"chars":"c","cmd":true},
    {"t":"key","code":36.9,"chars":"\r","cmd":1},
    {"t":"text","s":"e\u03011"}
  ])");
  ASSERT_TRUE(ev);
  // Scroll and steps without "t" add no events. Code 36.9 truncates to 36, and cmd 1 is not true,
  // so it counts as false. Text gives a key down and up with code 0 for each character, with a
  // combining mark kept together with its base.
  std::vector<InputEvent> atteso = {mouse(T::MouseDown, 10, 20), mouse(T::MouseUp, 10, 20),
                                    mouse(T::MouseDown, 0, 0)};
  // Drag points go from k/8 to the whole of the way: k=1 gives (10,5), k=8 gives (80,40).
  for (int k = 1; k <= 8; ++k) atteso.push_back(mouse(T::MouseDrag, 10 * k, 5 * k));
  atteso.push_back(mouse(T::MouseUp, 80, 40));
  atteso.push_back(tasto(T::KeyDown, 8, "c", true));
  atteso.push_back(tasto(T::KeyUp, 8, "c", true));
  atteso.push_back(tasto(T::KeyDown, 36, "\r"));  // cmd counts only when it is true itself
  atteso.push_back(tasto(T::KeyUp, 36, "\r"));
  atteso.push_back(tasto(T::KeyDown, 0, "\xC3\xA9"));  // one composed character
  atteso.push_back(tasto(T::KeyUp, 0, "\xC3\xA9"));
  atteso.push_back(tasto(T::KeyDown, 0, "1"));
  atteso.push_back(tasto(T::KeyUp, 0, "1"));
  EXPECT_EQ(*ev, atteso);
}

TEST(CopioneInput, MemberTypes) {
  // Members of the wrong type fall back: x true counts as 1, y "5" as 0, code false as 0 and chars
  // 5 as "". The text makes two clusters, so 2+2+4 = 8 events.
  auto ev = eventiDaCopione(R"([{"t":"click","x":true,"y":"5"},{"t":"key","code":false,"chars":5},
                                {"t":"text","s":"\ud83d\udc4d\ud83c\udffd!"}])");
  ASSERT_TRUE(ev);
  ASSERT_EQ(ev->size(), 8u);
  EXPECT_EQ((*ev)[0], mouse(T::MouseDown, 1, 0));
  EXPECT_EQ((*ev)[2], tasto(T::KeyDown, 0, ""));
  EXPECT_EQ((*ev)[4].chars, "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD");  // thumbs up with its skin tone: one cluster
  EXPECT_EQ((*ev)[6].chars, "!");
}

TEST(CopioneInput, KeyCodesOutsideTheFieldDropTheStep) {
  struct Caso {
    const char* code;
    std::optional<std::uint16_t> atteso;
  };
  // Codes truncate toward zero and must then fit 0..65535: -0.5 keeps as 0, while -1, 65536 and
  // ±1e19 drop only the key step.
  const Caso casi[] = {{"0", 0},
                       {"65535", 65535},
                       {"65535.9", 65535},
                       {"-0.5", 0},
                       {"53", 53},
                       {"-1", std::nullopt},
                       {"65536", std::nullopt},
                       {"1e19", std::nullopt},
                       {"-1e19", std::nullopt}};
  for (const auto& c : casi) {
    std::string s = std::string(R"([{"t":"key","code":)") + c.code + R"(,"chars":"a"},{"t":"click"}])";
    auto ev = eventiDaCopione(s);
    ASSERT_TRUE(ev) << c.code;
    if (c.atteso) {
      ASSERT_EQ(ev->size(), 4u) << c.code;
      EXPECT_EQ((*ev)[0].keycode, *c.atteso) << c.code;
    } else {
      ASSERT_EQ(ev->size(), 2u) << c.code;  // the click still plays
      EXPECT_EQ((*ev)[0].type, T::MouseDown);
    }
  }
  // A number too large for a double is not JSON the parser accepts: the whole script is refused.
  EXPECT_FALSE(eventiDaCopione(R"([{"t":"key","code":1e400}])"));
}

}  // namespace
}  // namespace quibra::test
