// The translator to x86-64 machine code (SSE2, System V calls), for single programs and for
// routines of many steps. Stack position i lives in
// xmm<i> (13 deep at most); xmm13 holds an operand read from memory, xmm14 the largest finite
// double for the finiteness checks, xmm15 is their scratch. rbx points at the slots, r13 at the
// constant pool behind the code. A check that fails jumps to one exit that returns NaN.
#include "platform/expr/native_code.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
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

constexpr int cond_below = 0x2, cond_above_equal = 0x3, cond_equal = 0x4, cond_not_equal = 0x5;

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
  return Map(translator.Image());
}

std::unique_ptr<Code> Code::Map(std::span<const std::uint8_t> image) {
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

// A routine: r12 keeps the context through calls, r13 a base address that memory within 2 GiB
// of it is reached from (the first address used), r14 the bound of the finiteness test;
// rax, rcx and rdx are scratch. Three pushes keep rsp 16-aligned at the calls.
struct Routine::State {
  Assembler a;
  std::vector<std::pair<std::size_t, int>> exits;  // offset field, code
  std::size_t base_field = 0;
  std::uintptr_t base = 0;
  bool has_base = false;
  bool failed = false;

  State() {
    a.Bytes({0x41, 0x54, 0x41, 0x55, 0x41, 0x56, 0x49, 0x89, 0xFC});  // push r12, r13, r14; mov r12, rdi
    a.Bytes({0x49, 0xBD});                                            // mov r13, base
    base_field = a.Size();
    Imm64(0);
    a.Bytes({0x49, 0xBE});  // mov r14, the exponent all ones shifted left by one
    Imm64(0xFFE0'0000'0000'0000);
  }
  bool Reg(int reg) {
    if (reg < 0 || reg >= registers) failed = true;
    return !failed;
  }
  void Imm64(std::uint64_t v) {
    for (int k = 0; k < 8; ++k) a.Byte(static_cast<std::uint8_t>(v >> (8 * k)));
  }
  // An instruction with a memory operand at `at`: [r13 + disp32] when near the base, else
  // [rax] after mov rax, at. `prefix` goes before the REX byte, `rex` holds its W and R bits.
  void Memory(std::initializer_list<std::uint8_t> prefix, std::uint8_t rex, std::initializer_list<std::uint8_t> opcode,
              int reg, const void* at) {
    const auto address = reinterpret_cast<std::uintptr_t>(at);
    if (!has_base) {
      base = address;
      has_base = true;
      a.Patch32(base_field, static_cast<std::int32_t>(base & 0xFFFF'FFFF));
      a.Patch32(base_field + 4, static_cast<std::int32_t>(base >> 32));
    }
    const auto distance = static_cast<std::int64_t>(address - base);
    const bool near = distance >= std::numeric_limits<std::int32_t>::min() &&
                      distance <= std::numeric_limits<std::int32_t>::max();
    if (!near) {
      a.Bytes({0x48, 0xB8});  // mov rax, at
      Imm64(address);
    }
    a.Bytes(prefix);
    rex = static_cast<std::uint8_t>(rex | (reg >= 8 ? 0x04 : 0) | (near ? 0x01 : 0));
    if (rex != 0) a.Byte(static_cast<std::uint8_t>(0x40 | rex));
    a.Bytes(opcode);
    if (near) {
      a.Byte(static_cast<std::uint8_t>(0x85 | (reg & 7) << 3));  // [r13 + disp32]
      a.Int32(static_cast<std::int32_t>(distance));
    } else {
      a.Byte(static_cast<std::uint8_t>((reg & 7) << 3));  // [rax]
    }
  }
  void ExitOn(int condition, int code) { exits.push_back({a.Jump(condition), code}); }
  void End(int code) {
    a.Byte(0xB8);  // mov eax, code
    a.Int32(code);
    a.Bytes({0x41, 0x5E, 0x41, 0x5D, 0x41, 0x5C, 0xC3});  // pop r14, r13, r12; ret
  }
};

Routine::Routine() : state_(std::make_unique<State>()) {}
Routine::~Routine() = default;

void Routine::Load(int reg, const double* from) {
  if (state_->Reg(reg)) state_->Memory({sd}, 0, {0x0F, mov_load}, reg, from);
}

void Routine::Store(int reg, double* to) {
  if (state_->Reg(reg)) state_->Memory({sd}, 0, {0x0F, mov_store}, reg, to);
}

void Routine::Add(int to, int from) {
  if (state_->Reg(to) && state_->Reg(from)) state_->a.Sse(sd, addsd, to, from);
}

void Routine::Subtract(int to, int from) {
  if (state_->Reg(to) && state_->Reg(from)) state_->a.Sse(sd, subsd, to, from);
}

void Routine::Multiply(int to, int from) {
  if (state_->Reg(to) && state_->Reg(from)) state_->a.Sse(sd, mulsd, to, from);
}

void Routine::Divide(int to, int from) {
  if (state_->Reg(to) && state_->Reg(from)) state_->a.Sse(sd, divsd, to, from);
}

void Routine::Move(int to, int from) {
  if (state_->Reg(to) && state_->Reg(from)) state_->a.Move(to, from);
}

void Routine::LoadConstant(int reg, double value) {
  if (!state_->Reg(reg)) return;
  state_->a.Bytes({0x48, 0xB8});  // mov rax, bits; movq xmm<reg>, rax
  state_->Imm64(std::bit_cast<std::uint64_t>(value));
  state_->a.Bytes({0x66, static_cast<std::uint8_t>(0x48 | (reg >= 8 ? 0x04 : 0)), 0x0F, 0x6E,
                   static_cast<std::uint8_t>(0xC0 | (reg & 7) << 3)});
}

void Routine::CopyByte(const void* from, void* to) {
  state_->Memory({}, 0, {0x0F, 0xB6}, 1, from);  // movzx ecx, byte [from]
  state_->Memory({}, 0, {0x88}, 1, to);          // mov [to], cl
}

void Routine::SetByte(void* at, std::uint8_t value) {
  state_->Memory({}, 0, {0xC6}, 0, at);  // mov byte [at], value
  state_->a.Byte(value);
}

void Routine::ExitIfZero(const void* at, int code) {
  state_->Memory({}, 0, {0x80}, 7, at);  // cmp byte [at], 0
  state_->a.Byte(0);
  state_->ExitOn(cond_equal, code);
}

void Routine::ExitIfNotPlain(int reg, int code) {
  if (!state_->Reg(reg)) return;
  auto& a = state_->a;
  // movq rax, xmm<reg>; rol rax, 1 (the sign moves to the lowest bit); cmp rax, r14:
  // infinite or NaN, of either sign, is at or above.
  a.Bytes({0x66, static_cast<std::uint8_t>(0x48 | (reg >= 8 ? 0x04 : 0)), 0x0F, 0x7E,
           static_cast<std::uint8_t>(0xC0 | (reg & 7) << 3), 0x48, 0xD1, 0xC0, 0x4C, 0x39, 0xF0});
  state_->ExitOn(cond_above_equal, code);
  a.Bytes({0x48, 0x83, 0xF8, 0x01});  // cmp rax, 1: the sign bit alone, negative zero
  state_->ExitOn(cond_equal, code);
}

void Routine::CallSolver(Solver solver, int index, const double* values, int reg) {
  if (!state_->Reg(reg)) return;
  auto& a = state_->a;
  a.Byte(0xBF);  // mov edi, index
  a.Int32(index);
  state_->Memory({}, 0x08, {0x8D}, 6, values);  // lea rsi, [values]
  a.Call(reinterpret_cast<const void*>(solver));
  a.Move(reg, 0);
}

void Routine::CallHelper(Helper helper, std::uint32_t arg, int code) {
  auto& a = state_->a;
  a.Bytes({0x4C, 0x89, 0xE7, 0xBE});  // mov rdi, r12; mov esi, arg
  a.Int32(static_cast<std::int32_t>(arg));
  a.Call(reinterpret_cast<const void*>(helper));
  a.Bytes({0x85, 0xC0});  // test eax, eax
  state_->ExitOn(cond_not_equal, code);
}

void Routine::Return(int code) { state_->End(code); }

std::unique_ptr<Code> Routine::Finish() {
  if (state_->failed) return nullptr;
  auto& a = state_->a;
  std::vector<std::pair<int, std::size_t>> stubs;  // one per code
  for (const auto& exit : state_->exits) {
    const std::size_t at = exit.first;
    const int code = exit.second;
    auto stub = std::find_if(stubs.begin(), stubs.end(), [&](const auto& s) { return s.first == code; });
    if (stub == stubs.end()) {
      stubs.push_back({code, a.Size()});
      state_->End(code);
      stub = stubs.end() - 1;
    }
    a.Patch32(at, static_cast<std::int32_t>(stub->second) - static_cast<std::int32_t>(at + 4));
  }
  return Code::Map(a.bytes);
}

#else

std::unique_ptr<Code> Code::Translate(std::span<const Program::Instr>) { return nullptr; }
std::unique_ptr<Code> Code::Map(std::span<const std::uint8_t>) { return nullptr; }

struct Routine::State {};
Routine::Routine() : state_(std::make_unique<State>()) {}
Routine::~Routine() = default;
void Routine::Load(int, const double*) {}
void Routine::Store(int, double*) {}
void Routine::Add(int, int) {}
void Routine::Subtract(int, int) {}
void Routine::Multiply(int, int) {}
void Routine::Divide(int, int) {}
void Routine::Move(int, int) {}
void Routine::LoadConstant(int, double) {}
void Routine::CopyByte(const void*, void*) {}
void Routine::SetByte(void*, std::uint8_t) {}
void Routine::ExitIfZero(const void*, int) {}
void Routine::ExitIfNotPlain(int, int) {}
void Routine::CallSolver(Solver, int, const double*, int) {}
void Routine::CallHelper(Helper, std::uint32_t, int) {}
void Routine::Return(int) {}
std::unique_ptr<Code> Routine::Finish() { return nullptr; }

#endif

}  // namespace teq_expr::native
