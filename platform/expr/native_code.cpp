// The translator to x86-64 machine code (SSE2, System V calls). Stack position i lives in
// xmm<i> (13 deep at most); xmm13 holds an operand read from memory, xmm14 the largest finite
// double for the finiteness checks, xmm15 is their scratch. rbx points at the slots, r13 at the
// constant pool behind the code. A check that fails jumps to one exit that returns NaN.
#include "platform/expr/native_code.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/expr/program_code.h"

namespace teq_expr::native {

Code::Code(void* mapping, std::size_t size)
    : mapping_(mapping), size_(size), entry_(reinterpret_cast<Entry>(mapping)) {}

Code::~Code() { ::munmap(mapping_, size_); }

#if defined(__x86_64__)

namespace {

using Op = Program::Op;
using From = Program::From;
using Instr = Program::Instr;

// The helpers machine code calls: the very expressions the stack machine computes inline.
#define TEQ_NATIVE_UNARY(name, expr) \
  double Call_##name(double a) { return expr; }
TEQ_UNARY_FUNCTIONS(TEQ_NATIVE_UNARY)
#undef TEQ_NATIVE_UNARY
double CallPow(double a, double b) { return std::pow(a, b); }

using UnaryFn = double (*)(double);
UnaryFn UnaryFunction(Op op) {
  switch (op) {
#define TEQ_NATIVE_CASE(name, expr) \
  case Op::name:                    \
    return &Call_##name;
    TEQ_UNARY_FUNCTIONS(TEQ_NATIVE_CASE)
#undef TEQ_NATIVE_CASE
    default:
      return nullptr;
  }
}

// Registers by number.
constexpr int rsp = 4, rbx = 3, r13 = 13;
constexpr int operand = 13, dbl_max = 14, scratch = 15;
constexpr int max_depth = 13;
constexpr std::int32_t frame = 120;  // 13 saved positions, keeping rsp 16-aligned at calls
// The constant pool: masks and one 16-aligned (packed operations read 16 bytes), then doubles.
constexpr std::int32_t pool_abs = 0, pool_sign = 16, pool_one = 32, pool_max = 48, pool_constants = 56;

// SSE opcodes (after 0F) and their mandatory prefixes.
constexpr std::uint8_t pd = 0x66, sd = 0xF2;
constexpr std::uint8_t mov_load = 0x10, mov_store = 0x11, movapd = 0x28, ucomisd = 0x2E, sqrtsd = 0x51,
                       andpd = 0x54, xorpd = 0x57, addsd = 0x58, mulsd = 0x59, subsd = 0x5C, minsd = 0x5D,
                       divsd = 0x5E, maxsd = 0x5F, pcmpeqd = 0x76, cmpsd = 0xC2;

class Assembler {
 public:
  std::vector<std::uint8_t> bytes;

  void Byte(std::uint8_t b) { bytes.push_back(b); }
  void Bytes(std::initializer_list<std::uint8_t> list) { bytes.insert(bytes.end(), list); }
  void Int32(std::int32_t v) {
    std::uint8_t raw[4];
    std::memcpy(raw, &v, 4);
    bytes.insert(bytes.end(), raw, raw + 4);
  }
  void Patch32(std::size_t at, std::int32_t v) { std::memcpy(bytes.data() + at, &v, 4); }
  std::size_t Size() const { return bytes.size(); }

  // op xmm<reg>, xmm<rm>
  void Sse(std::uint8_t prefix, std::uint8_t op, int reg, int rm) {
    Byte(prefix);
    if (reg >= 8 || rm >= 8) Byte(static_cast<std::uint8_t>(0x40 | (reg >> 3) << 2 | (rm >> 3)));
    Bytes({0x0F, op, static_cast<std::uint8_t>(0xC0 | (reg & 7) << 3 | (rm & 7))});
  }
  // op xmm<reg>, [base + disp]
  void SseMem(std::uint8_t prefix, std::uint8_t op, int reg, int base, std::int32_t disp) {
    Byte(prefix);
    if (reg >= 8 || base >= 8) Byte(static_cast<std::uint8_t>(0x40 | (reg >> 3) << 2 | (base >> 3)));
    Bytes({0x0F, op, static_cast<std::uint8_t>(0x80 | (reg & 7) << 3 | (base & 7))});
    if ((base & 7) == 4) Byte(0x24);  // rsp and r12 need an index byte
    Int32(disp);
  }
  void Move(int to, int from) {
    if (to != from) Sse(pd, movapd, to, from);
  }
  // A jump (0F 8x for a condition, E9 without); returns where its 32-bit offset is.
  std::size_t Jump(int condition) {
    if (condition < 0)
      Byte(0xE9);
    else
      Bytes({0x0F, static_cast<std::uint8_t>(0x80 | condition)});
    Int32(0);
    return Size() - 4;
  }
  void Call(const void* fn) {
    Bytes({0x48, 0xB8});  // mov rax, imm64
    const auto address = reinterpret_cast<std::uintptr_t>(fn);
    for (int k = 0; k < 8; ++k) Byte(static_cast<std::uint8_t>(address >> (8 * k)));
    Bytes({0xFF, 0xD0});  // call rax
  }
  void Epilogue() {
    Bytes({0x48, 0x81, 0xC4});  // add rsp, frame
    Int32(frame);
    Bytes({0x41, 0x5D, 0x5B, 0xC3});  // pop r13; pop rbx; ret
  }
};

constexpr int cond_below = 0x2, cond_equal = 0x4;

class Translator {
 public:
  bool Run(std::span<const Instr> code) {
    offsets_.assign(code.size(), 0);
    // push rbx; push r13; sub rsp, frame; mov rbx, rdi; lea r13, [rip + pool]
    a_.Bytes({0x53, 0x41, 0x55, 0x48, 0x81, 0xEC});
    a_.Int32(frame);
    a_.Bytes({0x48, 0x89, 0xFB, 0x4C, 0x8D, 0x2D});
    a_.Int32(0);
    pool_lea_ = a_.Size() - 4;
    a_.SseMem(sd, mov_load, dbl_max, r13, pool_max);
    for (std::size_t i = 0; i < code.size(); ++i) {
      offsets_[i] = a_.Size();
      if (!Step(code[i])) return false;
    }
    const std::size_t fail = a_.Size();
    a_.Sse(pd, pcmpeqd, 0, 0);  // all bits set: a NaN
    a_.Epilogue();
    for (const auto& [at, target] : jumps_) {
      if (target >= code.size()) return false;
      a_.Patch32(at, static_cast<std::int32_t>(offsets_[target]) - static_cast<std::int32_t>(at + 4));
    }
    for (std::size_t at : fails_) a_.Patch32(at, static_cast<std::int32_t>(fail) - static_cast<std::int32_t>(at + 4));
    return true;
  }

  // The code followed by the pool, 16-aligned.
  std::vector<std::uint8_t> Image() {
    std::vector<std::uint8_t> image = a_.bytes;
    image.resize((image.size() + 15) & ~std::size_t{15});
    const std::size_t pool = image.size();
    const std::int32_t lea = static_cast<std::int32_t>(pool) - static_cast<std::int32_t>(pool_lea_ + 4);
    std::memcpy(image.data() + pool_lea_, &lea, 4);
    const std::uint64_t abs = 0x7FFF'FFFF'FFFF'FFFF, sign = 0x8000'0000'0000'0000;
    const double one = 1.0, most = std::numeric_limits<double>::max();
    auto put = [&](const void* p) { image.insert(image.end(), static_cast<const std::uint8_t*>(p), static_cast<const std::uint8_t*>(p) + 8); };
    put(&abs), put(&abs), put(&sign), put(&sign), put(&one), put(&one), put(&most);
    for (double c : constants_) put(&c);
    return image;
  }

 private:
  std::int32_t Constant(double v) {
    for (std::size_t k = 0; k < constants_.size(); ++k)
      if (std::memcmp(&constants_[k], &v, sizeof v) == 0) return pool_constants + static_cast<std::int32_t>(8 * k);
    constants_.push_back(v);
    return pool_constants + static_cast<std::int32_t>(8 * (constants_.size() - 1));
  }
  static std::int32_t Slot(std::uint32_t slot) { return static_cast<std::int32_t>(slot) * 8; }

  // Jumps to the exit when xmm<reg> is infinite or NaN (unordered counts as below).
  void CheckFinite(int reg) {
    a_.Move(scratch, reg);
    a_.SseMem(pd, andpd, scratch, r13, pool_abs);
    a_.Sse(pd, ucomisd, dbl_max, scratch);
    fails_.push_back(a_.Jump(cond_below));
  }

  // Calls fn with xmm<target> (and xmm<second> when binary) as arguments, keeping the
  // positions below target, and leaves the result in xmm<target>.
  void CallAt(const void* fn, int target, int second) {
    for (int k = 0; k < target; ++k) a_.SseMem(sd, mov_store, k, rsp, 8 * k);
    a_.Move(0, target);
    if (second >= 0) a_.Move(1, second);
    a_.Call(fn);
    a_.Move(target, 0);
    for (int k = 0; k < target; ++k) a_.SseMem(sd, mov_load, k, rsp, 8 * k);
    a_.SseMem(sd, mov_load, dbl_max, r13, pool_max);
  }

  bool Push() {
    if (depth_ >= max_depth) return false;
    ++depth_;
    return true;
  }

  bool Step(const Instr& in) {
    const int top = depth_ - 1;
    switch (in.op) {
      case Op::push_const:
        if (!Push()) return false;
        a_.SseMem(sd, mov_load, top + 1, r13, Constant(in.value));
        return true;
      case Op::push_slot:
        if (!Push()) return false;
        a_.SseMem(sd, mov_load, top + 1, rbx, Slot(in.arg));
        return true;
      case Op::neg:
        a_.SseMem(pd, xorpd, top, r13, pool_sign);
        return top >= 0;
      case Op::sqr:
        a_.Sse(sd, mulsd, top, top);
        return top >= 0;
      case Op::jump_if_0:
        if (top < 0) return false;
        CheckFinite(top);
        a_.Sse(pd, xorpd, scratch, scratch);
        a_.Sse(pd, ucomisd, top, scratch);
        jumps_.push_back({a_.Jump(cond_equal), in.arg});
        --depth_;
        return true;
      case Op::jump:
        // Only the end of an if's first branch jumps: its else branch starts one lower.
        jumps_.push_back({a_.Jump(-1), in.arg});
        --depth_;
        return top >= 0;
      case Op::end:
        if (depth_ != 1) return false;
        a_.Epilogue();
        return true;
      case Op::abs:
        if (top < 0) return false;
        CheckFinite(top);
        a_.SseMem(pd, andpd, top, r13, pool_abs);
        return true;
      case Op::sqrt:
        if (top < 0) return false;
        CheckFinite(top);
        a_.Sse(sd, sqrtsd, top, top);
        CheckFinite(top);
        return true;
      default:
        break;
    }
    if (const UnaryFn fn = UnaryFunction(in.op)) {
      if (top < 0) return false;
      CheckFinite(top);
      CallAt(reinterpret_cast<const void*>(fn), top, -1);
      CheckFinite(top);
      return true;
    }
    return Binary(in, top);
  }

  bool Binary(const Instr& in, int top) {
    const int index = static_cast<int>(in.op) - static_cast<int>(Op::add);
    if (index < 0) return false;
    const Op base = static_cast<Op>(static_cast<int>(Op::add) + index / 3 * 3);
    const From from = static_cast<From>(index % 3);
    if (from != in.from) return false;
    const int target = from == From::stack ? top - 1 : top;
    if (target < 0) return false;
    if (from == From::constant && !(std::fabs(in.value) <= std::numeric_limits<double>::max()))
      return false;  // never made by the compiler; the stack machine handles it
    // The right operand: a register, or (for the plain arithmetic) a memory operand.
    const int memBase = from == From::constant ? r13 : rbx;
    const std::int32_t memDisp = from == From::constant ? Constant(in.value) : Slot(in.arg);
    std::uint8_t arithmetic = 0;
    if (base == Op::add) arithmetic = addsd;
    if (base == Op::sub) arithmetic = subsd;
    if (base == Op::mul) arithmetic = mulsd;
    if (base == Op::div) arithmetic = divsd;
    const bool checkRight = CheckLevel(base) >= 1 && from != From::constant;
    int right = top;
    if (from != From::stack && (arithmetic == 0 || checkRight)) {
      a_.SseMem(sd, mov_load, operand, memBase, memDisp);
      right = operand;
    }
    if (checkRight) CheckFinite(right);
    if (arithmetic != 0) {
      if (from != From::stack && right != operand)
        a_.SseMem(sd, arithmetic, target, memBase, memDisp);
      else
        a_.Sse(sd, arithmetic, target, right);
    } else {
      CheckFinite(target);
      switch (base) {
        case Op::pow:
          CallAt(reinterpret_cast<const void*>(&CallPow), target, right);
          CheckFinite(target);
          break;
        case Op::min:  // b < a ? b : a is exactly minsd b, a (and max likewise)
        case Op::max:
          a_.Sse(sd, base == Op::min ? minsd : maxsd, right, target);
          a_.Move(target, right);
          break;
        default: {
          // Comparisons of finite operands: a mask, and'ed with 1.0.
          const std::uint8_t predicate = base == Op::eq   ? 0
                                         : base == Op::lt ? 1
                                         : base == Op::le ? 2
                                         : base == Op::ne ? 4
                                         : base == Op::ge ? 5
                                         : base == Op::gt ? 6
                                                          : 0xFF;
          if (predicate == 0xFF) return false;
          a_.Sse(sd, cmpsd, target, right);
          a_.Byte(predicate);
          a_.SseMem(pd, andpd, target, r13, pool_one);
        }
      }
    }
    if (from == From::stack) --depth_;
    return true;
  }

  Assembler a_;
  std::vector<std::size_t> offsets_;
  std::vector<std::pair<std::size_t, std::uint32_t>> jumps_;  // offset field, instruction index
  std::vector<std::size_t> fails_;
  std::vector<double> constants_;
  std::size_t pool_lea_ = 0;
  int depth_ = 0;
};

}  // namespace

std::unique_ptr<Code> Code::Translate(std::span<const Program::Instr> code) {
  Translator translator;
  if (!translator.Run(code)) return nullptr;
  const std::vector<std::uint8_t> image = translator.Image();
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t size = (image.size() + page - 1) / page * page;
  void* mapping = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) return nullptr;
  std::memcpy(mapping, image.data(), image.size());
  if (::mprotect(mapping, size, PROT_READ | PROT_EXEC) != 0) {
    ::munmap(mapping, size);
    return nullptr;
  }
  return std::unique_ptr<Code>(new Code(mapping, size));
}

#else

std::unique_ptr<Code> Code::Translate(std::span<const Program::Instr>) { return nullptr; }

#endif

}  // namespace teq_expr::native
