// The packer: a shortest-path parse over the bytes in the order they are
// written, with hash-chain match candidates, then the bit stream.
#include "duoframe/lz_pack.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <limits>
#include <stdexcept>

namespace duoframe {
namespace {

constexpr int kEndOfBlock = 257;     // the offset code that ends a block
constexpr int kChainDepth = 64;      // candidates tried per position
constexpr int kLongMatch = 64;       // a match this long is taken at once
constexpr std::uint32_t kInfinite = std::numeric_limits<std::uint32_t>::max() / 2;

int GammaBits(std::uint32_t n) { return 2 * (std::bit_width(n) - 1) + 1; }

enum { kAfterMatch = 0, kAfterLiteral = 1 };

// The last 32 offsets put in front are kept, the latest first (number 0):
// a new offset goes in front, and so does a recent one other than number 0
// when a match uses it; a match at number 0 leaves the list as it is.
constexpr int kRecent = 32;
constexpr int kRecentBits = 5;

// The bits that say what comes next, by state:
//   after a match:     0 new offset, 10 literals, 11 rrrrr recent offset r
//   after literals:    0 recent offset 0, 10 new offset, 11 rrrrr recent offset r
constexpr int kNewOffsetBits[2] = {1, 2};
constexpr int kLiteralBits = 2;  // after a match
int RecentBits(int state, int r) { return state == kAfterLiteral && r == 0 ? 1 : 2 + kRecentBits; }

std::uint32_t NewMatchBits(std::uint32_t offset, std::uint32_t length) {
  return static_cast<std::uint32_t>(GammaBits(((offset - 1) >> 8) + 1) + 8 + GammaBits(length - 1));
}

class BitWriter {
 public:
  void Bit(int bit) {
    if (used_ == 8) {
      bitByte_ = bytes_.size();
      bytes_.push_back(0);
      used_ = 0;
    }
    if (bit) bytes_[bitByte_] |= static_cast<std::uint8_t>(0x80 >> used_);
    ++used_;
  }
  void Gamma(std::uint32_t n) {
    for (int b = std::bit_width(n) - 2; b >= 0; --b) {
      Bit(0);
      Bit(static_cast<int>(n >> b & 1));
    }
    Bit(1);
  }
  void Byte(std::uint8_t value) { bytes_.push_back(value); }
  std::vector<std::uint8_t>& Bytes() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t bitByte_ = 0;
  int used_ = 8;
};

// The bytes in writing order: position i is written at address[i].
struct Sequence {
  std::vector<std::uint8_t> data;
  std::vector<std::uint16_t> address;
  std::vector<std::uint32_t> blockEnd;  // end position of i's block
  std::vector<std::uint32_t> blockStarts;
};

Sequence WritingOrder(std::span<const PackBlock> blocks) {
  Sequence s;
  for (const PackBlock& block : blocks) {
    const std::size_t n = block.bytes.size();
    if (n == 0 || n > 0xFFFF || block.address < 0x100 || block.address + n > 0x10000) {
      throw std::invalid_argument("a packed block must lie within $0100-$FFFF");
    }
    s.blockStarts.push_back(static_cast<std::uint32_t>(s.data.size()));
    const auto end = static_cast<std::uint32_t>(s.data.size() + n);
    for (std::size_t k = n; k-- > 0;) {
      s.data.push_back(block.bytes[k]);
      s.address.push_back(static_cast<std::uint16_t>(block.address + k));
      s.blockEnd.push_back(end);
    }
  }
  return s;
}

// How a parse state was reached.
struct Step {
  std::uint32_t length = 0;
  std::uint16_t offset = 0;
  bool fromLiteral = false;  // the state before was "after literal bytes"
  int repeat = -1;           // a match at recent offset 0..31, or a new one
};

struct Parse {
  // Two states per position: after a match (or a block start), after literals.
  std::vector<std::uint32_t> cost[2];
  // The recent offsets of each state: a list shared between states, each
  // node an offset and the node of the ones before it (-1: none).
  std::vector<std::int32_t> recent[2];
  std::vector<std::pair<std::uint16_t, std::int32_t>> nodes;
  std::vector<std::uint32_t> run;  // literal run length (literal state)
  std::vector<Step> step[2];
};

}  // namespace

std::vector<std::uint8_t> PackBlocks(std::span<const PackBlock> blocks, int matchPenalty) {
  const Sequence s = WritingOrder(blocks);
  const auto n = static_cast<std::uint32_t>(s.data.size());
  // Where each address was written, for the sources of matches.
  std::vector<std::int32_t> positionOf(0x10000, -1);
  for (std::uint32_t i = 0; i < n; ++i) {
    if (positionOf[s.address[i]] >= 0) throw std::invalid_argument("packed blocks overlap");
    positionOf[s.address[i]] = static_cast<std::int32_t>(i);
  }
  // Length of the match at i from j < i: both runs stay in their blocks.
  auto matchLength = [&](std::uint32_t i, std::uint32_t j) {
    const std::uint32_t limit = std::min(s.blockEnd[i] - i, s.blockEnd[j] - j);
    std::uint32_t length = 0;
    while (length < limit && s.data[i + length] == s.data[j + length]) ++length;
    return length;
  };

  Parse p;
  for (int state = 0; state < 2; ++state) {
    p.cost[state].assign(n + 1, kInfinite);
    p.recent[state].assign(n + 1, -1);
    p.step[state].assign(n + 1, Step{});
  }
  p.run.assign(n + 1, 0);
  p.cost[kAfterMatch][0] = 0;
  auto relaxMatch = [&](std::uint32_t from, int fromState, std::uint32_t length,
                        std::uint16_t offset, int repeat, std::uint32_t bits) {
    const int kindBits = repeat < 0 ? kNewOffsetBits[fromState] : RecentBits(fromState, repeat);
    const std::uint32_t cost = p.cost[fromState][from] + bits + static_cast<std::uint32_t>(kindBits + matchPenalty);
    std::uint32_t& target = p.cost[kAfterMatch][from + length];
    if (cost < target) {
      target = cost;
      p.step[kAfterMatch][from + length] = {length, offset, fromState == kAfterLiteral, repeat};
    }
  };

  std::vector<std::int32_t> head(0x10000, -1);
  std::vector<std::int32_t> chain(n, -1);
  const int endOfBlockBits = GammaBits(kEndOfBlock) + 16;  // and the bits of a new offset
  std::size_t nextBlock = 1;
  // At a block start: how the block before ended (the step into the state
  // after a match there, and whether it ended after literals instead).
  std::vector<Step> blockEndStep(s.blockStarts.size());
  std::vector<bool> blockEndFromLiteral(s.blockStarts.size());
  std::uint32_t skipTo = 0;
  // Literal runs that end at i start after a match at some i - d; their
  // cost is cost[after match][i - d] - 8 (i - d) + 8 i + 1 + gamma(d), and
  // gamma(d) is the same for d in [2^k, 2^(k+1)). One sliding-window minimum
  // of cost - 8 * position per k finds the best start of each length class.
  constexpr int kClasses = 17;
  // Monotonic queues of start positions, one array each (a position enters
  // each queue at most once).
  struct Window {
    std::vector<std::uint32_t> starts;
    std::size_t front = 0;
    bool empty() const { return front == starts.size(); }
    void clear() {
      starts.clear();
      front = 0;
    }
  };
  Window windows[kClasses];
  for (Window& w : windows) w.starts.reserve(n);
  auto startValue = [&](std::uint32_t start) {
    return static_cast<std::int64_t>(p.cost[kAfterMatch][start]) - 8 * static_cast<std::int64_t>(start);
  };
  std::uint32_t runsFrom = 0;  // runs start in the current block
  auto literalsTo = [&](std::uint32_t i) {
    std::int64_t best = kInfinite;
    std::uint32_t bestStart = 0;
    for (int k = 0; k < kClasses; ++k) {
      Window& w = windows[k];
      const std::int64_t nearest = static_cast<std::int64_t>(i) - (std::int64_t{1} << k);
      if (nearest >= static_cast<std::int64_t>(runsFrom)) {
        const auto start = static_cast<std::uint32_t>(nearest);
        if (p.cost[kAfterMatch][start] < kInfinite) {
          while (!w.empty() && startValue(w.starts.back()) >= startValue(start)) w.starts.pop_back();
          w.starts.push_back(start);
        }
      }
      const std::int64_t farthest = static_cast<std::int64_t>(i) - (std::int64_t{2} << k) + 1;
      while (!w.empty() && static_cast<std::int64_t>(w.starts[w.front]) < farthest) ++w.front;
      if (w.empty()) continue;
      const std::int64_t cost = startValue(w.starts[w.front]) + 8 * static_cast<std::int64_t>(i) + kLiteralBits + 2 * k + 1;
      if (cost < best) {
        best = cost;
        bestStart = w.starts[w.front];
      }
    }
    if (best < kInfinite) {
      p.cost[kAfterLiteral][i] = static_cast<std::uint32_t>(best);
      p.run[i] = i - bestStart;
      p.recent[kAfterLiteral][i] = p.recent[kAfterMatch][bestStart];
    }
  };
  for (std::uint32_t i = 0; i < n; ++i) {
    if (i > 0) {
      literalsTo(i);
      // The recent offsets after the best match that ends here.
      const Step& st = p.step[kAfterMatch][i];
      if (p.cost[kAfterMatch][i] < kInfinite && st.length > 0) {
        const std::int32_t before = p.recent[st.fromLiteral ? kAfterLiteral : kAfterMatch][i - st.length];
        if (st.repeat != 0) {
          p.nodes.emplace_back(st.offset, before);
          p.recent[kAfterMatch][i] = static_cast<std::int32_t>(p.nodes.size() - 1);
        } else {
          p.recent[kAfterMatch][i] = before;
        }
      }
    }
    if (nextBlock < s.blockStarts.size() && s.blockStarts[nextBlock] == i) {
      for (auto& w : windows) w.clear();
      runsFrom = i;
      // Block end code and the next block's address; the new block starts
      // in the state after a match.
      const int from = p.cost[kAfterLiteral][i] + kNewOffsetBits[kAfterLiteral] <
                               p.cost[kAfterMatch][i] + kNewOffsetBits[kAfterMatch]
                           ? kAfterLiteral
                           : kAfterMatch;
      blockEndStep[nextBlock] = p.step[kAfterMatch][i];
      blockEndFromLiteral[nextBlock] = from == kAfterLiteral;
      ++nextBlock;
      p.cost[kAfterMatch][i] =
          p.cost[from][i] + static_cast<std::uint32_t>(endOfBlockBits + kNewOffsetBits[from]);
      p.recent[kAfterMatch][i] = p.recent[from][i];
      p.cost[kAfterLiteral][i] = kInfinite;
      skipTo = std::max(skipTo, i);
    }
    const bool pairInBlock = i + 1 < s.blockEnd[i];
    const std::uint32_t key = pairInBlock ? (s.data[i] << 8 | s.data[i + 1]) : 0;
    auto insert = [&] {
      if (!pairInBlock) return;
      chain[i] = head[key];
      head[key] = static_cast<std::int32_t>(i);
    };
    if (i < skipTo) {
      insert();
      continue;
    }
    // Matches at the recent offsets, from either state. All but recent 0
    // after literals cost the same, so each relaxes only the lengths the ones
    // before did not reach.
    std::uint32_t repeatReached[2] = {0, 0};
    for (int state = 0; state < 2; ++state) {
      if (p.cost[state][i] >= kInfinite) continue;
      std::uint32_t& reached = repeatReached[state];
      int r = 0;
      for (std::int32_t node = p.recent[state][i]; node >= 0 && r < kRecent; node = p.nodes[node].second, ++r) {
        const std::uint16_t offset = p.nodes[node].first;
        const std::int32_t j = positionOf[static_cast<std::uint16_t>(s.address[i] + offset)];
        if (j < 0 || static_cast<std::uint32_t>(j) >= i || s.data[j] != s.data[i]) continue;
        const std::uint32_t length = matchLength(i, static_cast<std::uint32_t>(j));
        if (length <= reached) continue;
        const std::uint32_t top = std::min<std::uint32_t>(length, kLongMatch);
        for (std::uint32_t m = (state == kAfterLiteral && r == 0) ? 1 : reached + 1; m <= top; ++m) {
          relaxMatch(i, state, m, offset, r, static_cast<std::uint32_t>(GammaBits(m)));
        }
        if (length > top) {
          relaxMatch(i, state, length, offset, r, static_cast<std::uint32_t>(GammaBits(length)));
        }
        reached = length;
      }
    }
    const std::uint32_t longestRepeat = std::max(repeatReached[0], repeatReached[1]);
    if (longestRepeat >= kLongMatch) {
      skipTo = i + longestRepeat;
      insert();
      continue;
    }
    // Matches with a new offset, nearest candidates first: each relaxes
    // only the lengths the nearer ones did not reach.
    if (pairInBlock) {
      const int from = p.cost[kAfterLiteral][i] + kNewOffsetBits[kAfterLiteral] <
                               p.cost[kAfterMatch][i] + kNewOffsetBits[kAfterMatch]
                           ? kAfterLiteral
                           : kAfterMatch;
      // A recent offset is cheaper than a new one for the same length.
      std::uint32_t reached = std::max<std::uint32_t>(1, repeatReached[from]);
      std::uint32_t longest = 0;
      int depth = 0;
      for (std::int32_t j = head[key]; j >= 0 && depth < kChainDepth; j = chain[j], ++depth) {
        const std::uint32_t length = matchLength(i, static_cast<std::uint32_t>(j));
        if (length <= reached) continue;
        const auto offset = static_cast<std::uint16_t>(s.address[j] - s.address[i]);
        const std::uint32_t top = std::min<std::uint32_t>(length, kLongMatch);
        for (std::uint32_t m = reached + 1; m <= top; ++m) {
          relaxMatch(i, from, m, offset, -1, NewMatchBits(offset, m));
        }
        if (length > top) {
          relaxMatch(i, from, length, offset, -1, NewMatchBits(offset, length));
        }
        reached = length;
        longest = std::max(longest, length);
        if (length >= kLongMatch) break;
      }
      if (longest >= kLongMatch) skipTo = i + longest;
    }
    insert();
  }

  literalsTo(n);
  // Walk back from the end, then write the tokens forwards.
  struct Token {
    enum Kind { kLiterals, kMatch, kBlockEnd } kind;
    std::uint32_t length;
    std::uint16_t offset;
    int repeat;
  };
  std::vector<Token> tokens;
  int state = p.cost[kAfterLiteral][n] + 1 < p.cost[kAfterMatch][n] ? kAfterLiteral : kAfterMatch;
  std::uint32_t i = n;
  std::size_t block = s.blockStarts.size();
  bool blockEnded = false;  // the state after a match at i is the block before's end
  while (i > 0 || state != kAfterMatch) {
    if (!blockEnded && block > 1 && i == s.blockStarts[block - 1] && state == kAfterMatch) {
      tokens.push_back({Token::kBlockEnd, 0, 0, -1});
      --block;
      state = blockEndFromLiteral[block] ? kAfterLiteral : kAfterMatch;
      blockEnded = true;
      continue;
    }
    if (state == kAfterLiteral) {
      const std::uint32_t length = p.run[i];
      i -= length;
      tokens.push_back({Token::kLiterals, length, 0, -1});
      state = kAfterMatch;
      blockEnded = false;
    } else {
      const Step& st = blockEnded ? blockEndStep[block] : p.step[kAfterMatch][i];
      tokens.push_back({Token::kMatch, st.length, st.offset, st.repeat});
      i -= st.length;
      state = st.fromLiteral ? kAfterLiteral : kAfterMatch;
      blockEnded = false;
    }
  }
  std::reverse(tokens.begin(), tokens.end());

  BitWriter out;
  auto blockAddress = [&](std::size_t b) {
    const PackBlock& bl = blocks[b];
    const auto top = static_cast<std::uint16_t>(bl.address + bl.bytes.size() - 1);
    out.Byte(static_cast<std::uint8_t>(top >> 8));
    out.Byte(static_cast<std::uint8_t>(top & 0xFF));
  };
  std::size_t b = 0;
  blockAddress(b);
  std::uint32_t position = 0;
  bool afterLiterals = false;
  auto newOffset = [&](std::uint32_t high) {
    if (afterLiterals) out.Bit(1);
    out.Bit(0);
    out.Gamma(high);
  };
  for (const Token& t : tokens) {
    switch (t.kind) {
      case Token::kLiterals:
        out.Bit(1);
        out.Bit(0);
        out.Gamma(t.length);
        for (std::uint32_t k = 0; k < t.length; ++k) out.Byte(s.data[position++]);
        afterLiterals = true;
        continue;
      case Token::kMatch:
        if (t.repeat == 0 && afterLiterals) {
          out.Bit(0);
          out.Gamma(t.length);
        } else if (t.repeat >= 0) {
          out.Bit(1);
          out.Bit(1);
          for (int b = kRecentBits - 1; b >= 0; --b) out.Bit(t.repeat >> b & 1);
          out.Gamma(t.length);
        } else {
          newOffset(static_cast<std::uint32_t>((t.offset - 1) >> 8) + 1);
          out.Byte(static_cast<std::uint8_t>((t.offset - 1) & 0xFF));
          out.Gamma(t.length - 1);
        }
        position += t.length;
        break;
      case Token::kBlockEnd:
        newOffset(kEndOfBlock);
        blockAddress(++b);
        break;
    }
    afterLiterals = false;
  }
  newOffset(kEndOfBlock);
  out.Byte(0);
  std::vector<std::uint8_t>& bytes = out.Bytes();
  std::reverse(bytes.begin(), bytes.end());
  return std::move(bytes);
}

bool UnpackBlocks(std::span<const std::uint8_t> stream, std::uint16_t streamAddress,
                  std::array<std::uint8_t, 0x10000>& memory, std::string& error, UnpackTally* tally) {
  UnpackTally counted;
  if (stream.empty() || streamAddress + stream.size() > memory.size()) {
    error = "packed data does not fit in memory";
    return false;
  }
  std::copy(stream.begin(), stream.end(), memory.begin() + streamAddress);
  std::uint32_t read = streamAddress + static_cast<std::uint32_t>(stream.size());  // next byte at read - 1
  const std::uint32_t streamEnd = read;
  bool damaged = false;
  auto byte = [&]() -> std::uint8_t {
    if (read == streamAddress) {
      damaged = true;
      return 0;
    }
    return memory[--read];
  };
  std::uint8_t bits = 0x80;
  auto bit = [&]() -> int {
    ++counted.bits;
    const int carry = bits >> 7;
    bits = static_cast<std::uint8_t>(bits << 1);
    if (bits != 0) return carry;
    const std::uint8_t fetched = byte();
    bits = static_cast<std::uint8_t>(fetched << 1 | 1);
    return fetched >> 7;
  };
  auto gamma = [&]() -> std::uint32_t {
    std::uint32_t value = 1;
    while (!damaged && bit() == 0) {
      value = value << 1 | static_cast<std::uint32_t>(bit());
      if (value > 0xFFFF) damaged = true;
    }
    return value;
  };
  std::uint32_t write = 0;  // next byte at write - 1 (modulo 65,536)
  auto put = [&](std::uint8_t value) -> bool {
    write = (write - 1) & 0xFFFF;
    if (write >= streamAddress && write < read) {
      error = "packed data would be overwritten before it is read";
      return false;
    }
    (void)streamEnd;
    memory[write] = value;
    return true;
  };
  auto startBlock = [&]() -> bool {  // false at the end of the stream
    const std::uint8_t high = byte();
    if (high == 0) return false;
    write = (static_cast<std::uint32_t>(high) << 8 | byte()) + 1;
    return true;
  };
  std::array<std::uint16_t, kRecent> recent{};  // a ring, the latest at `latest`
  std::uint32_t latest = 0;
  std::uint16_t offset = 0;
  bool afterLiterals = false;
  auto copy = [&](std::uint32_t length) -> bool {
    for (std::uint32_t k = 0; k < length && !damaged; ++k) {
      if (!put(memory[(write - 1 + offset) & 0xFFFF])) return false;
    }
    return true;
  };
  auto recentNumber = [&] {
    int r = 0;
    for (int b = 0; b < kRecentBits; ++b) r = r << 1 | bit();
    return r;
  };
  bool more = startBlock();
  while (more && !damaged) {
    // What follows: -2 literals, -1 a new offset, 0..31 a recent offset.
    int next = -1;
    if (afterLiterals) {
      if (bit() == 0) {
        next = 0;
      } else if (bit() == 1) {
        next = recentNumber();
      }
    } else if (bit() == 1) {
      next = bit() == 0 ? -2 : recentNumber();
    }
    afterLiterals = next == -2;
    if (next == -2) {
      const std::uint32_t length = gamma();
      ++counted.literalRuns;
      counted.literalBytes += length;
      for (std::uint32_t k = 0; k < length && !damaged; ++k) {
        if (!put(byte())) return false;
      }
      continue;
    }
    if (next >= 0) {
      offset = recent[(latest + static_cast<std::uint32_t>(next)) % kRecent];
      if (offset == 0) damaged = true;
      if (next != 0) {
        latest = (latest + kRecent - 1) % kRecent;
        recent[latest] = offset;
      }
      const std::uint32_t length = gamma();
      ++counted.recentMatches;
      counted.matchBytes += length;
      if (!copy(length)) return false;
      continue;
    }
    const std::uint32_t high = gamma();
    if (high == kEndOfBlock) {
      more = startBlock();
    } else if (high > 256) {
      damaged = true;
    } else {
      offset = static_cast<std::uint16_t>(((high - 1) << 8 | byte()) + 1);
      latest = (latest + kRecent - 1) % kRecent;
      recent[latest] = offset;
      const std::uint32_t length = gamma() + 1;
      ++counted.newMatches;
      counted.matchBytes += length;
      if (!copy(length)) return false;
    }
  }
  if (damaged || read != streamAddress) {
    error = "damaged packed data";
    return false;
  }
  if (tally != nullptr) *tally = counted;
  return true;
}

}  // namespace duoframe
