#include "quendra/block_cutter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace quendra {
namespace {

std::atomic<uint32_t> g_ticks{0xFFFFFF00u};  // near the wrap of the 32-bit counter
uint32_t fake_ticks() {
  return g_ticks.load();
}

// A client of its own, cut with the root "Data" by a cutter made for each chunk (as for each packet),
// collecting the blocks' bodies.
class Cutting : public ::testing::Test {
 protected:
  void SetUp() override { platform::set_tick_source(fake_ticks); }
  void TearDown() override { platform::set_tick_source(nullptr); }

  // Feeds one chunk; returns whether it dropped an open block.
  bool Feed(std::string_view chunk) {
    const BlockCutter cutter(signs_, 1000);
    client_.Stream.Lock();
    const bool dropped = cutter.Append(client_, chunk);
    cutter.Cut(client_, [&](std::string_view body) {
      blocks_.push_back(client_.StartSign + std::string(body) + client_.EndSign);
    });
    client_.Stream.Unlock();
    return dropped;
  }

  rules::RootSigns signs_ = rules::RootSigns::FromRootName("Data");
  TPluginCallRec rec_{};
  TCustomParserClient client_{nullptr, rec_};
  std::vector<std::string> blocks_;
};

TEST_F(Cutting, EveryChunkingOfAStreamGivesTheSameBlocks) {
  const std::string stream =
      "xx<Data a='1'><t>5</t></Data>yy<Data><u>6</u></Data><Datum>no</Datum><Data><Data>7</Data></Data>"
      "</Dat<Data/><Data>8</Data><Data\r\n id='9'>9</Data>zz<Da";
  const std::vector<std::string> expected = {"<Data a='1'><t>5</t></Data>", "<Data><u>6</u></Data>",
                                             "<Data><Data>7</Data>", "<Data>8</Data>",
                                             "<Data\r\n id='9'>9</Data>"};
  // Two chunks split at every point, and one byte at a time.
  for (std::size_t split = 0; split <= stream.size(); ++split) {
    SetUp();
    blocks_.clear();
    client_.RestartUnderSigns(client_.SignsSerial + 1);
    Feed(stream.substr(0, split));
    Feed(stream.substr(split));
    EXPECT_EQ(blocks_, expected) << "split at " << split;
  }
  blocks_.clear();
  client_.RestartUnderSigns(client_.SignsSerial + 1);
  for (char c : stream) Feed(std::string(1, c));
  EXPECT_EQ(blocks_, expected) << "one byte at a time";
  // Only what could begin a start tag is kept: "zz<Da" leaves its last five bytes at most.
  EXPECT_LE(client_.Stream.Size(), 5u);
}

// The end tag is sought on from where the last packet stopped: an end tag (or a false start of one) cut
// into three packets at any two points is still found, and found only once.
TEST_F(Cutting, ThreeChunksSplitAtEveryPairOfPoints) {
  const std::string stream = "<Data><a>1</a></Dat></Data</Data><Data>\r\n<b/></Data>";
  const std::vector<std::string> expected = {"<Data><a>1</a></Dat></Data</Data>", "<Data>\r\n<b/></Data>"};
  for (std::size_t first = 0; first <= stream.size(); ++first) {
    for (std::size_t second = first; second <= stream.size(); ++second) {
      blocks_.clear();
      client_.RestartUnderSigns(client_.SignsSerial + 1);
      Feed(stream.substr(0, first));
      Feed(stream.substr(first, second - first));
      Feed(stream.substr(second));
      ASSERT_EQ(blocks_, expected) << "split at " << first << " and " << second;
    }
  }
}

// The root's name ends at XML white space or ">": a start tag broken across lines is a start tag.
TEST_F(Cutting, StartSignsAreTheNameAndWhiteSpaceOrTheTagsEnd) {
  struct Case {
    std::string stream;
    std::string block;  // empty when nothing is cut
  };
  const Case cases[] = {
      {"<Data>1</Data>", "<Data>1</Data>"},
      {"<Data id='1'>1</Data>", "<Data id='1'>1</Data>"},
      {"<Data\tid='1'>1</Data>", "<Data\tid='1'>1</Data>"},
      {"<Data\r\n  id='1'>1</Data>", "<Data\r\n  id='1'>1</Data>"},
      {"<Data\nid='1'>1</Data>", "<Data\nid='1'>1</Data>"},
      {"x<Data\r>1</Data>", "<Data\r>1</Data>"},
      {"<Data/>1</Data>", ""},
      {"<Datum>1</Data>", ""},
      {"<Data\v>1</Data>", ""},  // not white space in XML
      {"<Data\f>1</Data>", ""},
      {std::string("<Data\0>1</Data>", 15), ""},
      {"<Data\xA0id='1'>1</Data>", ""},
      {"<data\tid='1'>1</data>", ""},
  };
  for (const Case& c : cases) {
    client_.RestartUnderSigns(client_.SignsSerial + 1);
    blocks_.clear();
    Feed(c.stream);
    const std::vector<std::string> expected =
        c.block.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.block};
    EXPECT_EQ(blocks_, expected) << c.stream;
  }
}

TEST_F(Cutting, AnOpenBlockTimesOutFromItsStartTag) {
  Feed("<Data><t>1</t>");
  g_ticks += 600;
  Feed("<x/>");  // a chunk without the end tag does not restart the clock
  g_ticks += 500;
  Feed("<y/>");
  EXPECT_EQ(client_.Counters.BlocksTimedOut, 1u);
  EXPECT_TRUE(client_.WaitingForStart);
  Feed("</Data><Data><s>2</s></Data>");  // the rest of the abandoned block is never a block
  EXPECT_EQ(blocks_, std::vector<std::string>{"<Data><s>2</s></Data>"});
}

TEST_F(Cutting, ABlockThatOverflowsTheBufferIsDroppedWhole) {
  EXPECT_FALSE(Feed("<Data><t>"));
  bool dropped = false;
  for (int i = 0; i < 20; ++i) dropped = Feed(std::string(1000, 'x')) || dropped;
  EXPECT_TRUE(dropped);
  EXPECT_EQ(client_.Counters.BlocksOverflowed, 1u);
  Feed("</t></Data><Data><s>ok</s></Data>");
  EXPECT_EQ(blocks_, std::vector<std::string>{"<Data><s>ok</s></Data>"});
  // Every byte is in a cut block, counted as discarded, or still held.
  EXPECT_EQ(
      client_.Counters.BytesReceived,
      client_.Counters.BytesDiscarded + std::string("<Data><s>ok</s></Data>").size() + client_.Stream.Size());
}

TEST_F(Cutting, ABlockWhoseHandlerFailsIsNotMetAgain) {
  const BlockCutter cutter(signs_, 1000);
  client_.Stream.Lock();
  cutter.Append(client_, "<Data>1</Data><Data>2</Data>");
  EXPECT_THROW(cutter.Cut(client_, [](std::string_view) { throw std::runtime_error("no"); }),
               std::runtime_error);
  std::vector<std::string> bodies;
  cutter.Cut(client_, [&](std::string_view body) { bodies.emplace_back(body); });
  client_.Stream.Unlock();
  EXPECT_EQ(bodies, std::vector<std::string>{"2"});
}

}  // namespace
}  // namespace quendra
