/*
 * Keeps a linked list of kernel entries, built by their own constructors before main, and points
 * each entry's run_ at its plain or vector form. ReasonFor makes the choice. It weighs whether a
 * vector form is written and compiled in against Conditions, which are read once from the
 * processor and KORVANE_PLAIN_KERNELS. AllowVectorForms changes the allowed flag and chooses again
 * for every entry. KernelStates turns the list into snapshots sorted by file, which KernelLines
 * and KernelInventory format as text.
 */
#include "effects/simd/kernels.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace korvane::simd {
namespace {

// Read once, by the first entry: the processor does not change, and the
// environment is the one the program started with.
Conditions StartConditions() {
  Conditions c;
#ifdef KORVANE_VECTOR_FEATURE
  __builtin_cpu_init();  // entries are made before main, maybe before the runtime asks
  c.processorHasIt = __builtin_cpu_supports(KORVANE_VECTOR_FEATURE) != 0;
#endif
  const char* plain = std::getenv("KORVANE_PLAIN_KERNELS");
  // Any value except empty or "0" forces plain: "1" or "yes" force it, while "" or "0" leave the
  // choice to the processor.
  c.forcedPlain = plain != nullptr && plain[0] != '\0' && std::strcmp(plain, "0") != 0;
  return c;
}

Conditions& Current() {
  // A function-local static is built on first use, so whichever file's entry is constructed first
  // triggers the reading, regardless of the order files are initialized in.
  static Conditions c = StartConditions();
  return c;
}

// The file's name without its folders (__FILE__ may hold either separator).
const char* FileName(const char* path) {
  // For example, "effects/blur.cpp" gives "blur.cpp"; a path with no separator comes back whole.
  const char* name = path;
  for (const char* p = path; *p != '\0'; ++p)
    if (*p == '/' || *p == '\\') name = p + 1;
  return name;
}

}  // namespace

// The entries in the order they were made: the table is filled before main,
// by the entries' own constructors, and never allocates.
struct Table {
  // Kept inside functions so entries from every file's initializer reach the same head and tail.
  static KernelEntry*& First() {
    static KernelEntry* first = nullptr;
    return first;
  }
  static KernelEntry*& Last() {
    static KernelEntry* last = nullptr;
    return last;
  }
  static Reason ReasonOf(const KernelEntry& e) {
    // written comes from the text's vector description and builtIn from the compiled pointer, so a
    // form that is described but not compiled reports kNotBuiltIn.
    return ReasonFor(e.text_.vector != nullptr, e.vector_ != nullptr, Current());
  }
  static void Choose(KernelEntry& e) { e.run_ = FormOf(ReasonOf(e)) == Form::kVector ? e.vector_ : e.plain_; }
  static KernelState StateOf(const KernelEntry& e) {
    // Read back from run_ rather than recomputed, so it shows what callers actually reach.
    const Form form = e.vector_ != nullptr && e.run_ == e.vector_ ? Form::kVector : Form::kPlain;
    return {e.text_, FileName(e.file_), e.vector_ != nullptr, form, ReasonOf(e)};
  }
  static KernelEntry* Next(const KernelEntry& e) { return e.next_; }
  static void Append(KernelEntry& e) {
    (First() == nullptr ? First() : Last()->next_) = &e;
    Last() = &e;
  }
};

KernelEntry::KernelEntry(const char* file, const KernelText& text, AnyForm plain, AnyForm vector)
    : run_(plain), file_(file), text_(text), plain_(plain), vector_(vector) {
  Table::Append(*this);
  Table::Choose(*this);
}

Reason ReasonFor(bool written, bool builtIn, const Conditions& c) {
  // Checks follow Reason's declared order, and only the last one yields vector. For example, a
  // built-in form on a processor without AVX2 reports kProcessorLacksIt, even when a test also
  // disallowed vectors.
  if (!builtIn) return written ? Reason::kNotBuiltIn : Reason::kNoVectorForm;
  if (c.forcedPlain) return Reason::kForcedPlain;
  if (!c.processorHasIt) return Reason::kProcessorLacksIt;
  if (!c.allowed) return Reason::kTestsChosePlain;
  return Reason::kProcessorHasIt;
}

const char* ReasonText(Reason r) {
  switch (r) {
    case Reason::kNoVectorForm: return "no vector form written";
    case Reason::kNotBuiltIn: return "vector form not built in (this compiler or processor family)";
    case Reason::kForcedPlain: return "forced plain by KORVANE_PLAIN_KERNELS";
    case Reason::kProcessorLacksIt: return "the processor lacks AVX2";
    case Reason::kTestsChosePlain: return "vector forms turned off by a test";
    case Reason::kProcessorHasIt: return "the processor has AVX2";
  }
  // Reached only for a value outside the enumeration.
  return "";
}

std::vector<KernelState> KernelStates() {
  std::vector<KernelState> states;
  // Walks in construction order; the sort below is stable, so the entries within one file keep
  // that order.
  for (const KernelEntry* e = Table::First(); e != nullptr; e = Table::Next(*e)) states.push_back(Table::StateOf(*e));
  // Files come in the order the program was linked: by name instead.
  std::stable_sort(states.begin(), states.end(),
                   [](const KernelState& a, const KernelState& b) { return std::strcmp(a.file, b.file) < 0; });
  return states;
}

void AllowVectorForms(bool allowed) {
  Current().allowed = allowed;
  // Passing true afterwards restores the start choice, because the other conditions never change
  // after start.
  for (KernelEntry* e = Table::First(); e != nullptr; e = Table::Next(*e)) Table::Choose(*e);
}

bool VectorFormsAllowed() { return Current().allowed; }

namespace {

std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

}  // namespace

std::string KernelLines() {
  const std::vector<KernelState> states = KernelStates();
  // The starting widths fit the headers "kernel" and "file"; each column then grows to its longest
  // entry plus two spaces.
  std::size_t nameWidth = 6, fileWidth = 4;
  for (const KernelState& s : states) {
    nameWidth = std::max(nameWidth, std::strlen(s.text.name));
    fileWidth = std::max(fileWidth, std::strlen(s.file));
  }
  std::string lines = Padded("form", 8) + Padded("kernel", nameWidth + 2) + Padded("file", fileWidth + 2) + "why\n";
  for (const KernelState& s : states)
    lines += Padded(s.form == Form::kVector ? "vector" : "plain", 8) +
             Padded(s.text.name, nameWidth + 2) + Padded(s.file, fileWidth + 2) + ReasonText(s.reason) + "\n";
  return lines;
}

std::string KernelInventory() {
  std::string table = "| kernel | file | plain form | vector form (AVX2) |\n|---|---|---|---|\n";
  // A kernel with no vector form written shows a dash in the last column.
  for (const KernelState& s : KernelStates())
    table += std::string("| ") + s.text.name + " | `" + s.file + "` | " + s.text.plain + " | " +
             (s.text.vector != nullptr ? s.text.vector : "—") + " |\n";
  return table;
}

}  // namespace korvane::simd
