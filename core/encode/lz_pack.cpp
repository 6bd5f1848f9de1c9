// The packer: a shortest-path parse over the bytes in the order they are
// written, with hash-chain match candidates, then the bit stream.
#include "duoframe/lz_pack.h"

#include <algorithm>
#include <array>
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
  // At a block start: how the block before ended (the step into the state
  // after a match there, and whether it ended after literals instead).
  std::vector<Step> blockEndStep;
  std::vector<bool> blockEndFromLiteral;
};

// What the parse reads besides the bytes: where each address was written
// (for the sources of matches), and the earlier positions with the same
// two bytes as each, nearest first (a hash chain).
struct MatchFinder {
  std::vector<std::int32_t> positionOf = std::vector<std::int32_t>(0x10000, -1);
  std::vector<std::int32_t> head = std::vector<std::int32_t>(0x10000, -1);
  std::vector<std::int32_t> chain;
};

MatchFinder NewMatchFinder(const Sequence& s) {
  MatchFinder f;
  const auto n = static_cast<std::uint32_t>(s.data.size());
  for (std::uint32_t i = 0; i < n; ++i) {
    if (f.positionOf[s.address[i]] >= 0) throw std::invalid_argument("packed blocks overlap");
    f.positionOf[s.address[i]] = static_cast<std::int32_t>(i);
  }
  f.chain.assign(n, -1);
  return f;
}

// Whether positions i and i + 1 lie in one block, and the key of their pair.
bool PairInBlock(const Sequence& s, std::uint32_t i) { return i + 1 < s.blockEnd[i]; }
std::uint32_t PairKey(const Sequence& s, std::uint32_t i) {
  return PairInBlock(s, i) ? static_cast<std::uint32_t>(s.data[i] << 8 | s.data[i + 1]) : 0;
}

void InsertPosition(const Sequence& s, MatchFinder& f, std::uint32_t i) {
  if (!PairInBlock(s, i)) return;
  const std::uint32_t key = PairKey(s, i);
  f.chain[i] = f.head[key];
  f.head[key] = static_cast<std::int32_t>(i);
}

// Length of the match at i from j < i: both runs stay in their blocks.
std::uint32_t MatchLength(const Sequence& s, std::uint32_t i, std::uint32_t j) {
  const std::uint32_t limit = std::min(s.blockEnd[i] - i, s.blockEnd[j] - j);
  std::uint32_t length = 0;
  while (length < limit && s.data[i + length] == s.data[j + length]) ++length;
  return length;
}

void RelaxMatch(Parse& p, int matchPenalty, std::uint32_t from, int fromState, std::uint32_t length,
                std::uint16_t offset, int repeat, std::uint32_t bits) {
  const int kindBits = repeat < 0 ? kNewOffsetBits[fromState] : RecentBits(fromState, repeat);
  const std::uint32_t cost = p.cost[fromState][from] + bits + static_cast<std::uint32_t>(kindBits + matchPenalty);
  std::uint32_t& target = p.cost[kAfterMatch][from + length];
  if (cost < target) {
    target = cost;
    p.step[kAfterMatch][from + length] = {length, offset, fromState == kAfterLiteral, repeat};
  }
}

// Relaxes the lengths reached + 1 .. length of a match (all of the short
// ones, only the whole of a long one).
void RelaxLengths(Parse& p, int matchPenalty, std::uint32_t i, int state, std::uint32_t firstLength,
                  std::uint32_t length, std::uint16_t offset, int repeat) {
  const auto bits = [&](std::uint32_t m) {
    return repeat < 0 ? NewMatchBits(offset, m) : static_cast<std::uint32_t>(GammaBits(m));
  };
  const std::uint32_t top = std::min<std::uint32_t>(length, kLongMatch);
  for (std::uint32_t m = firstLength; m <= top; ++m) RelaxMatch(p, matchPenalty, i, state, m, offset, repeat, bits(m));
  if (length > top) RelaxMatch(p, matchPenalty, i, state, length, offset, repeat, bits(length));
}

// The state from which a new offset (or a block end) costs least at i.
int CheaperNewOffsetState(const Parse& p, std::uint32_t i) {
  return p.cost[kAfterLiteral][i] + kNewOffsetBits[kAfterLiteral] <
                 p.cost[kAfterMatch][i] + kNewOffsetBits[kAfterMatch]
             ? kAfterLiteral
             : kAfterMatch;
}

// Literal runs that end at i start after a match at some i - d; their
// cost is cost[after match][i - d] - 8 (i - d) + 8 i + 1 + gamma(d), and
// gamma(d) is the same for d in [2^k, 2^(k+1)). One sliding-window minimum
// of cost - 8 * position per k finds the best start of each length class:
// monotonic queues of start positions, one array each (a position enters
// each queue at most once).
constexpr int kClasses = 17;
struct Window {
  std::vector<std::uint32_t> starts;
  std::size_t front = 0;
  bool Empty() const { return front == starts.size(); }
};
struct LiteralRuns {
  std::array<Window, kClasses> windows;
  std::uint32_t from = 0;  // runs start in the current block
};

std::int64_t StartValue(const Parse& p, std::uint32_t start) {
  return static_cast<std::int64_t>(p.cost[kAfterMatch][start]) - 8 * static_cast<std::int64_t>(start);
}

void RestartLiteralRuns(LiteralRuns& runs, std::uint32_t at) {
  for (Window& w : runs.windows) {
    w.starts.clear();
    w.front = 0;
  }
  runs.from = at;
}

// The cheapest literal run that ends at i, into the literal state at i.
void RelaxLiterals(Parse& p, LiteralRuns& runs, std::uint32_t i) {
  std::int64_t best = kInfinite;
  std::uint32_t bestStart = 0;
  for (int k = 0; k < kClasses; ++k) {
    Window& w = runs.windows[k];
    const std::int64_t nearest = static_cast<std::int64_t>(i) - (std::int64_t{1} << k);
    if (nearest >= static_cast<std::int64_t>(runs.from)) {
      const auto start = static_cast<std::uint32_t>(nearest);
      if (p.cost[kAfterMatch][start] < kInfinite) {
        while (!w.Empty() && StartValue(p, w.starts.back()) >= StartValue(p, start)) w.starts.pop_back();
        w.starts.push_back(start);
      }
    }
    const std::int64_t farthest = static_cast<std::int64_t>(i) - (std::int64_t{2} << k) + 1;
    while (!w.Empty() && static_cast<std::int64_t>(w.starts[w.front]) < farthest) ++w.front;
    if (w.Empty()) continue;
    const std::int64_t cost = StartValue(p, w.starts[w.front]) + 8 * static_cast<std::int64_t>(i) + kLiteralBits + 2 * k + 1;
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
}

// The recent offsets after the best match that ends at i.
void RecordRecentOffsets(Parse& p, std::uint32_t i) {
  const Step& st = p.step[kAfterMatch][i];
  if (p.cost[kAfterMatch][i] >= kInfinite || st.length == 0) return;
  const std::int32_t before = p.recent[st.fromLiteral ? kAfterLiteral : kAfterMatch][i - st.length];
  if (st.repeat != 0) {
    p.nodes.emplace_back(st.offset, before);
    p.recent[kAfterMatch][i] = static_cast<std::int32_t>(p.nodes.size() - 1);
  } else {
    p.recent[kAfterMatch][i] = before;
  }
}

// Block `block` starts at i: the block before ends with the end code, and
// the new block's address follows; the new block starts in the state after
// a match.
void StartBlock(Parse& p, std::size_t block, std::uint32_t i) {
  const int endOfBlockBits = GammaBits(kEndOfBlock) + 16;  // and the bits of a new offset
  const int from = CheaperNewOffsetState(p, i);
  p.blockEndStep[block] = p.step[kAfterMatch][i];
  p.blockEndFromLiteral[block] = from == kAfterLiteral;
  p.cost[kAfterMatch][i] = p.cost[from][i] + static_cast<std::uint32_t>(endOfBlockBits + kNewOffsetBits[from]);
  p.recent[kAfterMatch][i] = p.recent[from][i];
  p.cost[kAfterLiteral][i] = kInfinite;
}

// Matches at the recent offsets of each state at i. All but recent 0 after
// literals cost the same, so each relaxes only the lengths the ones before
// did not reach. Returns the longest reached from each state.
std::array<std::uint32_t, 2> RelaxRecentMatches(const Sequence& s, const MatchFinder& f, Parse& p,
                                                int matchPenalty, std::uint32_t i) {
  std::array<std::uint32_t, 2> reachedFrom = {0, 0};
  for (int state = 0; state < 2; ++state) {
    if (p.cost[state][i] >= kInfinite) continue;
    std::uint32_t& reached = reachedFrom[state];
    int r = 0;
    for (std::int32_t node = p.recent[state][i]; node >= 0 && r < kRecent; node = p.nodes[node].second, ++r) {
      const std::uint16_t offset = p.nodes[node].first;
      const std::int32_t j = f.positionOf[static_cast<std::uint16_t>(s.address[i] + offset)];
      if (j < 0 || static_cast<std::uint32_t>(j) >= i || s.data[j] != s.data[i]) continue;
      const std::uint32_t length = MatchLength(s, i, static_cast<std::uint32_t>(j));
      if (length <= reached) continue;
      const std::uint32_t first = (state == kAfterLiteral && r == 0) ? 1 : reached + 1;
      RelaxLengths(p, matchPenalty, i, state, first, length, offset, r);
      reached = length;
    }
  }
  return reachedFrom;
}

// Matches with a new offset at i, nearest candidates first: each relaxes
// only the lengths the nearer ones did not reach. Returns the longest.
std::uint32_t RelaxNewMatches(const Sequence& s, const MatchFinder& f, Parse& p, int matchPenalty,
                              std::uint32_t i, const std::array<std::uint32_t, 2>& recentReached) {
  const int from = CheaperNewOffsetState(p, i);
  // A recent offset is cheaper than a new one for the same length.
  std::uint32_t reached = std::max<std::uint32_t>(1, recentReached[from]);
  std::uint32_t longest = 0;
  int depth = 0;
  for (std::int32_t j = f.head[PairKey(s, i)]; j >= 0 && depth < kChainDepth; j = f.chain[j], ++depth) {
    const std::uint32_t length = MatchLength(s, i, static_cast<std::uint32_t>(j));
    if (length <= reached) continue;
    const auto offset = static_cast<std::uint16_t>(s.address[j] - s.address[i]);
    RelaxLengths(p, matchPenalty, i, from, reached + 1, length, offset, -1);
    reached = length;
    longest = std::max(longest, length);
    if (length >= kLongMatch) break;
  }
  return longest;
}

// The shortest path over the positions: the fewest bits to each position
// in each state, matches counted `matchPenalty` bits dearer. Positions
// inside a match of kLongMatch bytes or more are passed over.
Parse ParseFewestBits(const Sequence& s, int matchPenalty) {
  const auto n = static_cast<std::uint32_t>(s.data.size());
  MatchFinder f = NewMatchFinder(s);
  Parse p;
  for (int state = 0; state < 2; ++state) {
    p.cost[state].assign(n + 1, kInfinite);
    p.recent[state].assign(n + 1, -1);
    p.step[state].assign(n + 1, Step{});
  }
  p.run.assign(n + 1, 0);
  p.blockEndStep.resize(s.blockStarts.size());
  p.blockEndFromLiteral.resize(s.blockStarts.size());
  p.cost[kAfterMatch][0] = 0;

  LiteralRuns runs;
  for (Window& w : runs.windows) w.starts.reserve(n);
  std::size_t nextBlock = 1;
  std::uint32_t skipTo = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    if (i > 0) {
      RelaxLiterals(p, runs, i);
      RecordRecentOffsets(p, i);
    }
    if (nextBlock < s.blockStarts.size() && s.blockStarts[nextBlock] == i) {
      RestartLiteralRuns(runs, i);
      StartBlock(p, nextBlock++, i);
      skipTo = std::max(skipTo, i);
    }
    if (i >= skipTo) {
      const std::array<std::uint32_t, 2> recentReached = RelaxRecentMatches(s, f, p, matchPenalty, i);
      const std::uint32_t longestRecent = std::max(recentReached[0], recentReached[1]);
      if (longestRecent >= kLongMatch) {
        skipTo = i + longestRecent;
      } else if (PairInBlock(s, i)) {
        const std::uint32_t longest = RelaxNewMatches(s, f, p, matchPenalty, i, recentReached);
        if (longest >= kLongMatch) skipTo = i + longest;
      }
    }
    InsertPosition(s, f, i);
  }
  RelaxLiterals(p, runs, n);
  return p;
}

struct Token {
  enum Kind { kLiterals, kMatch, kBlockEnd } kind;
  std::uint32_t length;
  std::uint16_t offset;
  int repeat;
};

// The tokens of the cheapest path, walked back from the end.
std::vector<Token> TraceBack(const Sequence& s, const Parse& p) {
  const auto n = static_cast<std::uint32_t>(s.data.size());
  std::vector<Token> tokens;
  int state = p.cost[kAfterLiteral][n] + 1 < p.cost[kAfterMatch][n] ? kAfterLiteral : kAfterMatch;
  std::uint32_t i = n;
  std::size_t block = s.blockStarts.size();
  bool blockEnded = false;  // the state after a match at i is the block before's end
  while (i > 0 || state != kAfterMatch) {
    if (!blockEnded && block > 1 && i == s.blockStarts[block - 1] && state == kAfterMatch) {
      tokens.push_back({Token::kBlockEnd, 0, 0, -1});
      --block;
      state = p.blockEndFromLiteral[block] ? kAfterLiteral : kAfterMatch;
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
      const Step& st = blockEnded ? p.blockEndStep[block] : p.step[kAfterMatch][i];
      tokens.push_back({Token::kMatch, st.length, st.offset, st.repeat});
      i -= st.length;
      state = st.fromLiteral ? kAfterLiteral : kAfterMatch;
      blockEnded = false;
    }
  }
  std::reverse(tokens.begin(), tokens.end());
  return tokens;
}

void WriteBlockAddress(BitWriter& out, const PackBlock& block) {
  const auto top = static_cast<std::uint16_t>(block.address + block.bytes.size() - 1);
  out.Byte(static_cast<std::uint8_t>(top >> 8));
  out.Byte(static_cast<std::uint8_t>(top & 0xFF));
}

void WriteNewOffset(BitWriter& out, bool afterLiterals, std::uint32_t high) {
  if (afterLiterals) out.Bit(1);
  out.Bit(0);
  out.Gamma(high);
}

// The tokens as the stream the unpacker reads (lz_pack.h), then reversed:
// the unpacker reads it from its end.
std::vector<std::uint8_t> WriteStream(std::span<const PackBlock> blocks, const Sequence& s,
                                      std::span<const Token> tokens) {
  BitWriter out;
  std::size_t block = 0;
  WriteBlockAddress(out, blocks[block]);
  std::uint32_t position = 0;
  bool afterLiterals = false;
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
          WriteNewOffset(out, afterLiterals, static_cast<std::uint32_t>((t.offset - 1) >> 8) + 1);
          out.Byte(static_cast<std::uint8_t>((t.offset - 1) & 0xFF));
          out.Gamma(t.length - 1);
        }
        position += t.length;
        break;
      case Token::kBlockEnd:
        WriteNewOffset(out, afterLiterals, kEndOfBlock);
        WriteBlockAddress(out, blocks[++block]);
        break;
    }
    afterLiterals = false;
  }
  WriteNewOffset(out, afterLiterals, kEndOfBlock);
  out.Byte(0);
  std::vector<std::uint8_t>& bytes = out.Bytes();
  std::reverse(bytes.begin(), bytes.end());
  return std::move(bytes);
}

}  // namespace

std::vector<std::uint8_t> PackBlocks(std::span<const PackBlock> blocks, int matchPenalty) {
  const Sequence s = WritingOrder(blocks);
  const Parse p = ParseFewestBits(s, matchPenalty);
  return WriteStream(blocks, s, TraceBack(s, p));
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
