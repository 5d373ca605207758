#include "norvo/base/codec.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <random>
#include <thread>

#include "norvo/text/number.hpp"
#include "norvo/text/unicode.hpp"

namespace norvo::base {
namespace {

TEST(Codec, Sha256KnownDigests) {
  EXPECT_EQ(sha256_hex(std::string_view("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex(std::string_view("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Codec, GzipRoundTripsWithAPlainHeader) {
  std::mt19937 rng(7);
  std::string text;
  for (int i = 0; i < 300000; ++i) text.push_back(static_cast<char>('a' + rng() % 6));
  for (int level : {1, 6}) {
    auto packed = gzip_compress(text, level);
    ASSERT_TRUE(packed.ok());
    ASSERT_GE(packed->size(), 18u);
    EXPECT_EQ((*packed)[0], 0x1f);
    EXPECT_EQ((*packed)[1], 0x8b);
    EXPECT_EQ((*packed)[3], 0);  // no name, no comment, no extra field
    auto back = gzip_decompress(*packed);
    ASSERT_TRUE(back.ok()) << back.error().text();
    EXPECT_EQ(*back, text);
  }
  auto empty = gzip_compress(std::string_view(), 1);
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(*gzip_decompress(*empty), "");
}

TEST(Codec, DamagedGzipFails) {
  auto packed = gzip_compress(std::string(10000, 'x'), 1);
  ASSERT_TRUE(packed.ok());
  std::vector<uint8_t> truncated(packed->begin(), packed->begin() + static_cast<long>(packed->size() / 2));
  EXPECT_FALSE(gzip_decompress(truncated).ok());
  std::vector<uint8_t> junk = {'n', 'o', 't', ' ', 'g', 'z'};
  EXPECT_FALSE(gzip_decompress(junk).ok());
  std::vector<uint8_t> flipped = *packed;
  flipped[flipped.size() - 6] ^= 0xff;  // the CRC no longer matches
  EXPECT_FALSE(gzip_decompress(flipped).ok());
}

std::vector<uint8_t> joined(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(Codec, MembersInARowReadAsTheirTextsJoined) {
  const auto one = *gzip_compress(std::string_view("{\"a\":"), 1);
  const auto two = *gzip_compress(std::string(100000, 'x'), 1);
  const auto empty = *gzip_compress(std::string_view(), 1);
  auto back = gzip_decompress(joined({one, empty, two}));
  ASSERT_TRUE(back.ok()) << back.error().text();
  EXPECT_EQ(*back, "{\"a\":" + std::string(100000, 'x'));

  // A second member cut short, or bytes after the last member that begin none, are damage.
  std::vector<uint8_t> cut = joined({one, two});
  cut.resize(cut.size() - 3);
  EXPECT_EQ(gzip_decompress(cut).error().text(), "gzip: unexpected end of compressed data");
  std::vector<uint8_t> tail = joined({one, {'x', 'y', 'z'}});
  EXPECT_FALSE(gzip_decompress(tail).ok());
}

// The gzip headers in the bytes (a header's first four bytes, a plain one's: no flags).
std::size_t count_members(const std::vector<uint8_t>& bytes) {
  std::size_t members = 0;
  for (std::size_t i = 0; i + 3 < bytes.size(); ++i)
    if (bytes[i] == 0x1f && bytes[i + 1] == 0x8b && bytes[i + 2] == 8 && bytes[i + 3] == 0) ++members;
  return members;
}

TEST(Codec, MemberWriterGivesTheSameBytesOnAnyNumberOfThreads) {
  std::mt19937 rng(11);
  std::vector<std::string> pieces;
  std::string text;
  for (int i = 0; i < 40; ++i) {
    std::string piece;
    for (int k = 0; k < 20000 + i * 500; ++k) piece.push_back(static_cast<char>('a' + rng() % 5));
    text += piece;
    pieces.push_back(std::move(piece));
  }
  auto write = [&](unsigned threads, std::size_t count) {
    GzipMemberWriter writer(1, threads);
    for (std::size_t i = 0; i < count; ++i) {
      std::string piece = pieces[i];
      writer.take(piece);
      EXPECT_TRUE(piece.empty());
    }
    return writer.finish();
  };
  const auto single = write(1, pieces.size());
  ASSERT_TRUE(single.ok());
  for (unsigned threads : {2u, 4u, 8u}) EXPECT_EQ(*write(threads, pieces.size()), *single) << threads;
  EXPECT_EQ(*gzip_decompress(*single), text);
  // One piece is one plain gzip stream, and the same one compressed on the calling thread; no piece is an
  // empty text's.
  const auto one = write(4, 1);
  ASSERT_TRUE(one.ok());
  EXPECT_EQ(*one, *write(1, 1));
  EXPECT_EQ(count_members(*one), 1u);
  EXPECT_EQ((*one)[3], 0);  // no name, no comment, no extra field
  EXPECT_EQ(*gzip_decompress(*one), pieces[0]);
  EXPECT_EQ(*gzip_decompress(*write(4, 0)), "");
  // A level the compressor does not have is an error, not a payload.
  GzipMemberWriter bad(13, 2);
  std::string piece = pieces[0];
  bad.take(piece);
  EXPECT_EQ(bad.finish().error().text(), "gzip: no compression level 13");
}

TEST(Codec, PartsWrittenOnWorkersGiveTheSameBytesOnAnyNumberOfThreads) {
  // Pieces handed over by the calling thread and parts written on the workers, in a row: each part
  // cut at its own piece boundaries, one long enough for several members and one empty.
  auto write_part = [](int seed, std::size_t chars) {
    return [seed, chars](norvo::json::JsonOut out) {
      std::mt19937 rng(static_cast<unsigned>(seed));
      for (std::size_t i = 0; i < chars; ++i) {
        out.push_back(static_cast<char>('a' + rng() % 7));
        if (i % 1000 == 999) out.piece_boundary();
      }
    };
  };
  std::string expected;
  for (auto [seed, chars] : {std::pair{1, 70000}, std::pair{2, 0}, std::pair{3, 5000}}) {
    std::string text;
    write_part(seed, static_cast<std::size_t>(chars))(norvo::json::JsonOut(text));
    expected += "<" + text;
  }
  expected += ">";
  auto write = [&](unsigned threads) {
    GzipMemberWriter writer(1, threads, 16384);
    std::string buffer;
    norvo::json::JsonOut out(buffer, writer, 16384);
    EXPECT_TRUE(out.takes_parts());
    for (auto [seed, chars] : {std::pair{1, 70000}, std::pair{2, 0}, std::pair{3, 5000}}) {
      out.push_back('<');
      out.write_part(write_part(seed, static_cast<std::size_t>(chars)));
    }
    out.push_back('>');
    out.flush();
    return writer.finish();
  };
  const auto single = write(1);
  ASSERT_TRUE(single.ok());
  EXPECT_EQ(*gzip_decompress(*single), expected);
  for (unsigned threads : {2u, 3u, 8u}) EXPECT_EQ(*write(threads), *single) << threads;
  EXPECT_GE(count_members(*single), 8u);  // 70,000 characters in pieces of 16 KiB, and the rest
}

TEST(Codec, PartsAreHandedOverWithoutTheCallingThreadWritingThem) {
  // However many parts wait, handing one over never has the calling thread write another meanwhile (the
  // workers would run dry while it did); it writes its share once the text is all handed over.
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<bool> handing_over{true};
  std::atomic<int> written_while_handing_over{0};
  auto write = [&](unsigned threads) {
    GzipMemberWriter writer(1, threads, 4096);
    std::string buffer;
    norvo::json::JsonOut out(buffer, writer, 4096);
    handing_over = true;
    for (int p = 0; p < 40; ++p) {
      out.write_part([&, p](norvo::json::JsonOut part) {
        if (handing_over && std::this_thread::get_id() == caller) ++written_while_handing_over;
        for (int i = 0; i < 20000; ++i) {
          part.push_back(static_cast<char>('a' + (i * 31 + p) % 13));
          part.piece_boundary();
        }
      });
    }
    handing_over = false;
    out.flush();
    return writer.finish();
  };
  const auto two = write(2);
  ASSERT_TRUE(two.ok());
  EXPECT_EQ(written_while_handing_over, 0);
  EXPECT_EQ(*write(1), *two);
  EXPECT_EQ(gzip_decompress(*two)->size(), 40u * 20000u);
}

TEST(Codec, APartWhoseTurnHasNotComeHoldsOnlyAFewMembers) {
  // A long part behind a slow one waits after a few members rather than keeping all of them until the
  // slow one ends; the bytes are those of one thread all the same.
  constexpr std::size_t kPiece = 4096;
  std::atomic<int> handed_over{0};
  std::atomic<bool> seen_waiting{false};
  auto write = [&](unsigned threads, bool slow_first) {
    handed_over = 0;
    GzipMemberWriter writer(1, threads, kPiece);
    std::string buffer;
    norvo::json::JsonOut out(buffer, writer, kPiece);
    out.write_part([&, slow_first](norvo::json::JsonOut part) {
      // Gives the part behind it time to run ahead, were nothing to hold it back.
      for (int i = 0; slow_first && i < 300 && handed_over < 40; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (slow_first) seen_waiting = handed_over < 40;
      part.append("first");
    });
    out.write_part([&](norvo::json::JsonOut part) {
      for (int i = 0; i < 40; ++i) {
        part.append(std::string(kPiece, static_cast<char>('a' + i % 26)));
        part.piece_boundary();
        ++handed_over;
      }
    });
    out.flush();
    return writer.finish();
  };
  const auto alone = write(1, false);
  ASSERT_TRUE(alone.ok());
  const auto held = write(2, true);
  ASSERT_TRUE(held.ok());
  EXPECT_TRUE(seen_waiting);
  EXPECT_EQ(*held, *alone);
  EXPECT_EQ(gzip_decompress(*held)->size(), 5u + 40u * kPiece);
}

TEST(Codec, MemberWriterFinishesAloneWhenEveryPoolThreadIsBusy) {
  // The same bytes when the calling thread has to compress every piece and write every part itself.
  std::string text;
  for (unsigned i = 0; i < 300000; ++i) text.push_back(static_cast<char>('a' + i * 7919u % 11));
  auto write = [&] {
    GzipMemberWriter writer(1, 4, 16384);
    std::string buffer;
    norvo::json::JsonOut out(buffer, writer, 16384);
    for (std::size_t at = 0; at < text.size(); at += 50000) {
      out.write_part([&text, at](norvo::json::JsonOut part) {
        for (char c : std::string_view(text).substr(at, 50000)) {
          part.push_back(c);
          part.piece_boundary();
        }
      });
    }
    out.flush();
    return writer.finish();
  };
  const auto free_pool = write();
  ASSERT_TRUE(free_pool.ok());
  EXPECT_EQ(*gzip_decompress(*free_pool), text);
  WorkerPool& pool = WorkerPool::shared();
  std::promise<void> released;
  std::shared_future<void> hold = released.get_future().share();
  for (unsigned i = 0; i < pool.threads(); ++i) pool.submit([hold] { hold.wait(); });
  const auto busy_pool = write();
  released.set_value();
  ASSERT_TRUE(busy_pool.ok());
  EXPECT_EQ(*busy_pool, *free_pool);
}

TEST(Codec, StreamedGzipTellsItsDamageAfterDraining) {
  auto packed = *gzip_compress(std::string(1 << 20, 'y'), 1);
  packed[packed.size() - 6] ^= 0xff;  // the CRC no longer matches
  GzipTextSource source(packed);
  std::string first;
  ASSERT_TRUE(source.more(first));
  EXPECT_FALSE(source.error());
  source.drain();
  ASSERT_TRUE(source.error());
  EXPECT_EQ(source.error()->text(), "gzip: incorrect data check");
}

TEST(TextUtil, LossyUtf8AndStrictIntegers) {
  EXPECT_EQ(decode_utf8_lossy("a\xff"
                              "b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_TRUE(is_valid_utf8("gr\xC3\xBC\xC3\x9F"));
  EXPECT_FALSE(is_valid_utf8("\xC0\xAF"));
  EXPECT_EQ(trim_white_space("\xC2\xA0 x y\t\n"), "x y");
  struct Case {
    const char* text;
    std::optional<int64_t> value;
  };
  for (const Case& c :
       {Case{"7", 7}, Case{"+7", 7}, Case{"-7", -7}, Case{"9223372036854775807", INT64_MAX},
        Case{"-9223372036854775808", INT64_MIN}, Case{"9223372036854775808", std::nullopt}, Case{"", std::nullopt},
        Case{"+", std::nullopt}, Case{" 7", std::nullopt}, Case{"7.0", std::nullopt}, Case{"+-7", std::nullopt}}) {
    EXPECT_EQ(parse_decimal_int(c.text), c.value) << c.text;
  }
}

}  // namespace
}  // namespace norvo::base
