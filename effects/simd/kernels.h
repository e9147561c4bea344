// The table of kernels: every hot loop of the effects with its plain and its
// vector form, and the one form its callers reach. A kernel is defined and
// entered in the table once, in its own file, its two forms side by side:
//
//   namespace {
//   void BlurRowsPlain(...) { ... }
//   #ifdef KORVANE_VECTOR_X86
//   KORVANE_VECTOR_TARGET void BlurRowsVector(...) { ... }
//   #endif
//   simd::Kernel<decltype(BlurRowsPlain)> BlurRows(
//       __FILE__, {"blur and soft focus", "how the plain form works", "how the vector form works"},
//       BlurRowsPlain, KORVANE_VECTOR_FORM(BlurRowsVector));
//   }  // namespace
//
// and called as BlurRows(...). Each entry takes its form once, as the program
// starts: the vector form where it is built in, the processor has the
// instructions and the environment variable KORVANE_PLAIN_KERNELS is unset
// (or "0"); otherwise the plain one. A call is one indirect call, with no
// test of the processor. The entries are made before main, so no kernel may
// be called from another file's static initializer.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "effects/simd/target.h"

namespace korvane::simd {

// What an entry says about its kernel (korvane-resize --kernels and the
// inventory in effects/README.md print it).
struct KernelText {
  const char* name;    // what the kernel does
  const char* plain;   // how its plain form works
  const char* vector;  // how its vector form works; nullptr: none is written
};

enum class Form { kPlain, kVector };

// Why an entry runs the form it does, in the order they are asked.
enum class Reason {
  kNoVectorForm,      // plain: none is written
  kNotBuiltIn,        // plain: this compiler or processor family builds none
  kForcedPlain,       // plain: KORVANE_PLAIN_KERNELS is set
  kProcessorLacksIt,  // plain: the processor lacks the instructions
  kTestsChosePlain,   // plain: AllowVectorForms(false)
  kProcessorHasIt,    // vector
};

// What decides an entry's form besides the entry itself.
struct Conditions {
  bool processorHasIt = false;  // the vector forms' instructions
  bool forcedPlain = false;     // KORVANE_PLAIN_KERNELS
  bool allowed = true;          // AllowVectorForms
};

Reason ReasonFor(bool written, bool builtIn, const Conditions& c);
inline Form FormOf(Reason r) { return r == Reason::kProcessorHasIt ? Form::kVector : Form::kPlain; }
const char* ReasonText(Reason r);

// One entry as the prints show it.
struct KernelState {
  KernelText text;
  const char* file;  // the kernel's file, without its folders
  bool builtIn;      // a vector form is compiled in
  Form form;         // the form its callers reach now
  Reason reason;
};

// Every entry, by file, each file's in the order it defines them.
std::vector<KernelState> KernelStates();

// Refills every entry: false takes the plain forms everywhere, true the
// forms chosen at start. For tests, with no kernel running on another thread
// (tests/support/vector_forms_switch.h).
void AllowVectorForms(bool allowed);
bool VectorFormsAllowed();

// One line per kernel: the form that runs, the kernel, its file and why
// (korvane-resize --kernels).
std::string KernelLines();
// The inventory as a Markdown table: each kernel's file and both its forms
// (effects/README.md holds a copy that a test compares).
std::string KernelInventory();

// The untyped part of an entry: Kernel<Fn> below is what its callers use.
class KernelEntry {
 public:
  KernelEntry(const KernelEntry&) = delete;
  KernelEntry& operator=(const KernelEntry&) = delete;

 protected:
  using AnyForm = void (*)();
  // Enters the kernel in the table and takes its form.
  KernelEntry(const char* file, const KernelText& text, AnyForm plain, AnyForm vector);
  AnyForm run_;  // the form its callers reach

 private:
  friend struct Table;
  const char* file_;
  KernelText text_;
  AnyForm plain_, vector_;
  KernelEntry* next_ = nullptr;
};

// Fn is the forms' function type; both forms take the same arguments.
template <typename Fn>
class Kernel : public KernelEntry {
 public:
  Kernel(const char* file, const KernelText& text, Fn* plain, Fn* vector)
      : KernelEntry(file, text, reinterpret_cast<AnyForm>(plain), reinterpret_cast<AnyForm>(vector)) {}

  template <typename... Args>
  KORVANE_ALWAYS_INLINE decltype(auto) operator()(Args&&... args) const {
    return reinterpret_cast<Fn*>(run_)(std::forward<Args>(args)...);
  }
};

}  // namespace korvane::simd
