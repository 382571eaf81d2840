// The library record, the export list and the visible symbols.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "qelm.h"

namespace {

struct ListEntry {
    const char* name;
    bool built;
};
const std::vector<ListEntry>& exportList() {
    static const std::vector<ListEntry> list = {
#define QELM_EXPORT(name) {#name, true},
#define QELM_PENDING(name) {#name, false},
#include "../src/frame/exports.def"
#undef QELM_EXPORT
#undef QELM_PENDING
    };
    return list;
}

TEST(LibraryRecord, FieldsAndTexts) {
    const QelLibraryInfo* info = qelmGetLibVersion();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->versionMajor, 7);
    EXPECT_EQ(info->versionMinor, 0);
    EXPECT_EQ(info->buildNumber, 205);
    EXPECT_EQ(info->buildCode, 1031);
    EXPECT_EQ(std::memcmp(info->cpuCode, "h9\0\0", 4), 0);
    EXPECT_STREQ(info->libraryName, "raradiro9-7.0.dylib");
    EXPECT_STREQ(info->versionText, "7.0 build 205.105");
    EXPECT_STREQ(info->buildDate, "Apr  8 2012");
    EXPECT_EQ(offsetof(QelLibraryInfo, cpuCode), 16u);
    EXPECT_EQ(offsetof(QelLibraryInfo, libraryName), 24u);
}

TEST(LibraryRecord, SameAddressFromEveryThread) {
    const QelLibraryInfo* mine = qelmGetLibVersion();
    std::vector<const QelLibraryInfo*> seen(8);
    std::vector<std::thread> threads;
    for (auto& s : seen) threads.emplace_back([&s] { s = qelmGetLibVersion(); });
    for (auto& t : threads) t.join();
    for (auto* s : seen) EXPECT_EQ(s, mine);
}

TEST(ExportList, SlotOrder) {
    const auto& list = exportList();
    ASSERT_EQ(list.size(), 873u);
    const std::pair<int, const char*> anchors[] = {
        {0, "qelmExtract_v_32f"},      {3, "qelmExtract_v_64f_P"},
        {4, "qelmExtract_va_32f"},     {30, "qelmCopy_va_32f_SS"},
        {33, "qelmCopy_va_64f_SP"},    {65, "qelmCopy_ma_64f_PL"},
        {66, "qelmLoadIdentity_ma_32f"}, {486, "qelmMul_mm4x4_32f"},
        {487, "qelmAdd_mm_32f"},       {783, "qelmEigenValuesVectorsGetBufSize_32f"},
        {786, "qelmEigenValuesGetBufSize_64f"}, {788, "qelmLen_v2_32f"},
        {790, "qelmLen_v4_32f"},       {872, "qelmOrthoOffCenterLH_m4_32f"},
    };
    for (auto [slot, name] : anchors) EXPECT_STREQ(list[slot].name, name) << "slot " << slot;
    std::set<std::string> unique;
    for (const auto& e : list) unique.insert(e.name);
    EXPECT_EQ(unique.size(), list.size());
}

// The visible names are exactly qelmGetLibVersion and the built exports.
TEST(ExportList, DynamicSymbolsAreExactlyTheBuiltExports) {
    std::set<std::string> expected = {"qelmGetLibVersion"};
    for (const auto& e : exportList())
        if (e.built) expected.insert(e.name);

    const std::string cmd = std::string("nm -D --defined-only ") + QELM_LIBRARY_FILE;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::set<std::string> visible;
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
        char addr[64], type[8], name[400];
        if (std::sscanf(line, "%63s %7s %399s", addr, type, name) == 3) visible.insert(name);
    }
    ASSERT_EQ(pclose(p), 0);
    EXPECT_EQ(visible, expected);
}

// Each export is one indirect jump through a slot of its own; the slots lie
// one after another in list order and no two hold the same entry function.
TEST(ExportList, EachExportJumpsThroughItsOwnSlot) {
    void* lib = dlopen(QELM_LIBRARY_FILE, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(lib, nullptr);
    std::vector<const void* const*> slots;
    std::set<const void*> targets;
    for (const auto& e : exportList()) {
        if (!e.built) continue;
        const auto* code = static_cast<const unsigned char*>(dlsym(lib, e.name));
        ASSERT_NE(code, nullptr) << e.name;
        ASSERT_EQ(code[0], 0xFF) << e.name;  // jmp *rel32(%rip)
        ASSERT_EQ(code[1], 0x25) << e.name;
        std::int32_t rel;
        std::memcpy(&rel, code + 2, 4);
        const auto* slot = reinterpret_cast<const void* const*>(code + 6 + rel);
        slots.push_back(slot);
        targets.insert(*slot);
    }
    dlclose(lib);
    for (std::size_t i = 1; i < slots.size(); ++i) EXPECT_EQ(slots[i], slots[i - 1] + 1) << i;
    EXPECT_EQ(targets.size(), slots.size());
    EXPECT_EQ(targets.count(nullptr), 0u);
}

}  // namespace
