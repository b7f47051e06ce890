/*
 * Checks the rights model from single bits up to merged rights of an element. The first tests fix
 * the names, numbers and masks of the bits in the 23 words of a TSecurityObject, then how objects
 * are granted, copied and merged. The SecurityIds fixture covers the way from id texts to rights:
 * ids are looked up in the global cache, a missing id triggers one reload through the loader hook,
 * and a second miss ends in a message. The cache, the hooks and SecurityUnrestricted are global
 * state, so the fixture sets them up and resets them around each of its tests.
 */
#include <gtest/gtest.h>

#include <optional>

#include "core/QelSecurity.h"

namespace
{

template <class E> void expectNamesRoundTrip(int word)
{
    // A failed ASSERT leaves just this helper, so the caller goes on with the next word. The word
    // is streamed because the same line serves 21 enums.
    ASSERT_EQ(QelEnumTraits<E>::count, SecureByteCount(word)) << word;
    for (int i = 0; i < QelEnumTraits<E>::count; ++i) {
        const QString name = QelEnumNameOfOrdinal<E>(i);
        EXPECT_EQ(SecureByteName(word, i), name);
        EXPECT_EQ(SecureByteOrdinal(word, name), i) << name.toStdString();
        // The underscore belongs to the prefix: without it a name of word 10 would also pass as
        // one of word 1.
        EXPECT_TRUE(name.startsWith(QStringLiteral("soB%1_").arg(word))) << name.toStdString();
    }
}

TEST(QelSecurity, BitNamesOfEveryWord)
{
    expectNamesRoundTrip<TSecureByte1Op>(1);
    expectNamesRoundTrip<TSecureByte2Op>(2);
    expectNamesRoundTrip<TSecureByte3Op>(3);
    expectNamesRoundTrip<TSecureByte4Op>(4);
    expectNamesRoundTrip<TSecureByte5Op>(5);
    expectNamesRoundTrip<TSecureByte6Op>(6);
    expectNamesRoundTrip<TSecureByte7Op>(7);
    expectNamesRoundTrip<TSecureByte8Op>(8);
    expectNamesRoundTrip<TSecureByte9Op>(9);
    expectNamesRoundTrip<TSecureByte10Op>(10);
    expectNamesRoundTrip<TSecureByte11Op>(11);
    expectNamesRoundTrip<TSecureByte12Op>(12);
    expectNamesRoundTrip<TSecureByte13Op>(13);
    expectNamesRoundTrip<TSecureByte14Op>(14);
    expectNamesRoundTrip<TSecureByte15Op>(15);
    expectNamesRoundTrip<TSecureByte16Op>(16);
    expectNamesRoundTrip<TSecureByte17Op>(17);
    expectNamesRoundTrip<TSecureByte18Op>(18);
    expectNamesRoundTrip<TSecureByte19Op>(19);
    expectNamesRoundTrip<TSecureByte20Op>(20);
    expectNamesRoundTrip<TSecureByte21Op>(21);
    // Word 22 has no bit names and answers an empty string. A name is also looked up in its own
    // word alone, so a name of word 2 gives -1 in word 4.
    EXPECT_EQ(SecureByteName(22, 0), QString());
    EXPECT_EQ(SecureByteOrdinal(4, QStringLiteral("soB2_NonSecureData")), -1);
}

TEST(QelSecurity, OrdinalsAreBitNumbers)
{
    // The round trip above would still pass if an enumerator were inserted and the rest moved up.
    // These written-out numbers catch that: each must match both the enumerator and the name found
    // at that position.
    const struct {
        int word;
        const char *name;
        int ordinal;
        int actual;
    } cases[] = {
        {1, "soB1_NONE", 31, soB1_NONE},
        {2, "soB2_NonSecureData", 7, soB2_NonSecureData},
        {2, "soB2_CAN_DELETE_PUBLIC_CRI_SEC", 23, soB2_CAN_DELETE_PUBLIC_CRI_SEC},
        {2, "soB2_NONE", 29, soB2_NONE},
        {4, "soB4_NonSecureData", 0, soB4_NonSecureData},
        {4, "soB4_EDIT_TASK_EFFORT_DUR_SEC", 30, soB4_EDIT_TASK_EFFORT_DUR_SEC},
        {5, "soB5_CAN_VIEW_PERCENT_COMPLETE_SE", 9, soB5_CAN_VIEW_PERCENT_COMPLETE_SE},
        {7, "soB7_CAN_VIEW_ALL_DOCUMENTS_SEC", 10, soB7_CAN_VIEW_ALL_DOCUMENTS_SEC},
        {7, "soB7_CAN_DELETE_PUBLIC_DOC_SEC", 13, soB7_CAN_DELETE_PUBLIC_DOC_SEC},
        {8, "soB8_NonSecureData", 10, soB8_NonSecureData},
        {8, "soB8_NOT_IN_USE_3", 28, soB8_NOT_IN_USE_3},
        {9, "soB9_NONE", 30, soB9_NONE},
        {12, "soB12_RISK_CAN_VIEW_RTF_10", 29, soB12_RISK_CAN_VIEW_RTF_10},
        {13, "soB13_PRJ_CAN_VIEW_RTF_20", 19, soB13_PRJ_CAN_VIEW_RTF_20},
        {13, "soB13_NONE", 20, soB13_NONE},
        {18, "soB18_NONE", 20, soB18_NONE},
        {19, "soB19_PT_TIMESHEETS_WITH_RATES", 30, soB19_PT_TIMESHEETS_WITH_RATES},
        {21, "soB21_CAN_EDIT_BENEFIT_ACTUAL_SEC", 3, soB21_CAN_EDIT_BENEFIT_ACTUAL_SEC},
        {21, "soB21_NONE", 31, soB21_NONE},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.actual, c.ordinal) << c.name;
        EXPECT_EQ(SecureByteName(c.word, c.ordinal), QString::fromLatin1(c.name));
    }
}

TEST(QelSecurity, NewObjectGrantsOnlyTheComponentDefaults)
{
    // The defaults are single bits: 128 is 1 << 7, the NonSecureData bit of word 2, and 1 is 1 <<
    // 0, the same bit of word 4.
    TSecurityObject rights;
    for (int w = 1; w <= 23; ++w)
        EXPECT_EQ(rights.Word(w), w == 2 ? 128u : w == 4 ? 1u : 0u) << "word " << w;
    EXPECT_TRUE(rights.HasBit(2, soB2_NonSecureData));
    EXPECT_TRUE(rights.HasBit(4, soB4_NonSecureData));
    // Bit numbers outside 0 to 31 must answer false before any shift, since shifting a 32-bit
    // value by 32 or -1 is undefined in C++.
    EXPECT_FALSE(rights.HasBit(2, 32));
    EXPECT_FALSE(rights.HasBit(2, -1));
    // Words count from 1 to 23; the numbers just outside read as 0.
    EXPECT_EQ(rights.Word(0), 0u);
    EXPECT_EQ(rights.Word(24), 0u);
    EXPECT_EQ(TSecurityObject::CreateFrom(nullptr)->Word(2), 128u);
}

TEST(QelSecurity, FullMasksAndGrantAll)
{
    // In words 1 to 21 the mask holds the bits below the NONE bit. Word 2 has NONE at 29, so bits
    // 0 to 28 give 0x1FFFFFFF; word 13 has it at 20, which gives 0x000FFFFF. Words 22 and 23 have
    // no names, and their masks stand for themselves.
    const quint32 expected[23] = {0x7FFFFFFF, 0x1FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF,
                                  0x7FFFFFFF, 0x7FFFFFFF, 0x3FFFFFFF, 0x3FFFFFFF, 0x3FFFFFFF, 0x3FFFFFFF,
                                  0x000FFFFF, 0x3FFFFFFF, 0x3FFFFFFF, 0x3FFFFFFF, 0x3FFFFFFF, 0x000FFFFF,
                                  0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x000FFFFF, 0x7FFFFFFF};
    for (int w = 1; w <= 23; ++w)
        EXPECT_EQ(SecurityFullMask(w), expected[w - 1]) << "word " << w;

    // The four kept bits stay clear on a new object.
    TSecurityObject fresh;
    // GrantAll leaves four bits as it finds them: bit 23 of word 2 and bits 0, 10 and 13 of word
    // 7. On a new object word 2 becomes 0x1F7FFFFF and word 7 becomes 0x7FFFDBFE.
    fresh.GrantAll();
    for (int w = 1; w <= 23; ++w) {
        quint32 want = expected[w - 1];
        if (w == 2)
            want &= ~(1u << 23);
        if (w == 7)
            want &= ~(1u | 1u << 10 | 1u << 13);
        EXPECT_EQ(fresh.Word(w), want) << "word " << w;
    }
    for (int w = 1; w <= 21; ++w)
        EXPECT_FALSE(fresh.HasBit(w, SecureByteCount(w) - 1)) << "NONE bit of word " << w;

    // ... and stay set where the server gave them.
    TSecurityObject given;
    given.SetWord(7, 1u | 1u << 10 | 1u << 13);
    // SetWord replaces the whole word, so the default 128 is gone here and comes back through the
    // mask of GrantAll.
    given.SetWord(2, 1u << 23);
    given.GrantAll();
    for (int w = 1; w <= 23; ++w)
        EXPECT_EQ(given.Word(w), expected[w - 1]) << "word " << w;

    // Bits outside the masks are cleared, also the NONE bits the server may have set.
    TSecurityObject server;
    server.SetWord(1, 0xFFFFFFFF);
    server.GrantAll();
    EXPECT_EQ(server.Word(1), 0x7FFFFFFFu);
}

TEST(QelSecurity, AssignAndMergeCopyWordsOnly)
{
    TSecurityObject source;
    source.SetWord(5, 0x10);
    source.SetWord(23, 0x4);
    source.OwnedObject = std::make_unique<QObject>();

    TSecurityObject copy;
    copy.SetWord(6, 0xFF);
    // Assign overwrites instead of merging: the 0xFF in word 6 of the copy becomes the 0 of the
    // source. The owned object stays with the source, as a unique_ptr can have one owner.
    copy.Assign(&source);
    EXPECT_EQ(copy.Word(5), 0x10u);
    EXPECT_EQ(copy.Word(6), 0u);
    EXPECT_EQ(copy.Word(23), 0x4u);
    EXPECT_EQ(copy.OwnedObject, nullptr);
    // A null source leaves the words as they were, and a null argument to Merge below does the
    // same.
    copy.Assign(nullptr);
    EXPECT_EQ(copy.Word(5), 0x10u);

    auto merged = TSecurityObject::CreateFrom(&source);
    TSecurityObject other;
    other.SetWord(5, 0x3);
    // Level 3 has write bit 12, hence the 1 << 12 expected in word 22.
    other.SetWord(22, 1u << CustomFieldWriteBit(3));
    merged->Merge(&other);
    merged->Merge(nullptr);
    // Merging is a bitwise OR: 0x10 | 0x3 is 0x13. Word 2 stays at 128 although both objects carry
    // that bit; adding the words would give 256.
    EXPECT_EQ(merged->Word(5), 0x13u);
    EXPECT_EQ(merged->Word(22), 1u << 12);
    EXPECT_EQ(merged->Word(2), 128u);
}

TEST(QelSecurity, FlagsAndCustomFieldBits)
{
    EXPECT_TRUE(HasFlag(0x6, 0x2));
    EXPECT_FALSE(HasFlag(0x6, 0x9));
    // An empty flag counts as not held, which a test of the form (value & flag) == flag would get
    // wrong.
    EXPECT_FALSE(HasFlag(0, 0));
    // Levels 1 to 10 map to read bits 0 to 9 and write bits 10 to 19, so level 5 gives 4 and 14.
    // Other levels give bit 20, the first one above the mask of word 22.
    const struct {
        int level;
        int read;
        int write;
    } cases[] = {{0, 20, 20}, {1, 0, 10}, {5, 4, 14}, {10, 9, 19}, {11, 20, 20}, {-3, 20, 20}};
    for (const auto &c : cases) {
        EXPECT_EQ(CustomFieldReadBit(c.level), c.read) << c.level;
        EXPECT_EQ(CustomFieldWriteBit(c.level), c.write) << c.level;
    }
    TSecurityObject all;
    all.GrantAll();
    // Bit 20 lies outside 0x000FFFFF, so a level out of range is refused even after GrantAll.
    EXPECT_FALSE(all.HasBit(22, CustomFieldReadBit(11)));
}

TEST(QelSecurity, ClearanceBits)
{
    // The rows that may administer by clearance have bit 12 (0x1000) set, and those with the
    // extended right have bit 21 (0x200000). 0x0FFF and 0x1FFFFF stop just below these bits. The
    // last row shows that Unrestricted gives both rights with a clearance of 0.
    const struct {
        quint32 clearance;
        bool unrestricted;
        bool administer;
        bool extended;
    } cases[] = {
        {0x1001, false, true, false},   {0x0FFF, false, false, false}, {0x200000, false, false, true},
        {0x1FFFFF, false, true, false}, {0x201000, false, true, true}, {0, true, true, true},
    };
    for (const auto &c : cases) {
        TResScurity res;
        res.Clearance = c.clearance;
        res.Unrestricted = c.unrestricted;
        EXPECT_EQ(res.HasAdministrationRight(), c.administer) << std::hex << c.clearance;
        EXPECT_EQ(res.HasExtendedRight(), c.extended) << std::hex << c.clearance;
    }
    TResScurity res;
    EXPECT_FALSE(res.HasClearance(0x10, 0x20));
    EXPECT_TRUE(res.HasClearance(0x30, 0x20));
}

TEST(QelSecurity, CommaTextItems)
{
    // Blanks end an unquoted item just as commas do, but blanks next to a comma add no empty item.
    // Two commas in a row or one at the end do add one, while an empty text gives no items. Inside
    // quotes a doubled quote stands for one quote character.
    const struct {
        const char *name;
        QString text;
        QStringList items;
    } cases[] = {
        {"plain", "a,b", {"a", "b"}},
        {"blanks end items", "a b\tc", {"a", "b", "c"}},
        {"blanks around commas", "  a , b  ", {"a", "b"}},
        {"empty item", "a,,b", {"a", "", "b"}},
        {"trailing comma", "a,", {"a", ""}},
        {"quoted with blanks and commas", "\"a b,c\",d", {"a b,c", "d"}},
        {"doubled quote", "\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"unterminated quote takes the rest", "\"ab, c", {"ab, c"}},
        {"empty", "", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SplitCommaText(c.text), c.items) << c.name;
}

// A cache with three ids, a counting loader and a recording message hook.
class SecurityIds : public ::testing::Test
{
protected:
    // The default length of 32 is the piece length of an id string, so ids made here can be joined
    // without a separator.
    static QString id(char c, int length = 32) { return QString(length, QLatin1Char(c)); }

    static std::unique_ptr<TSecurityObject> rights(int word, quint32 bits)
    {
        auto r = std::make_unique<TSecurityObject>();
        r->SetWord(word, bits);
        return r;
    }

    void SetUp() override
    {
        // The cache is global and may hold entries of an earlier test. Filling it directly, not
        // through the loader, leaves the loads counter at 0, so later counts show real reloads.
        ClearSecurityCache();
        fill(SecurityCache());
        TSecurityHooks hooks = SecurityHooks();
        // Runs on a reload. It adds the usual entries plus those in extraIds, which lets a test
        // have an id that appears only after reloading.
        hooks.SecurityLoader = [this](TSecurityCache &cache) {
            ++loads;
            fill(cache);
            for (auto &[id, word] : extraIds)
                cache.Add(id, rights(word, 0x100));
        };
        hooks.SecurityErrorHook = [this](const QString &caption, const QString &text) {
            messages << caption + "|" + text;
        };
        // Returns the key unchanged, so messages can be compared without any translation.
        hooks.SecurityTranslateHook = [](const QString &key) { return key; };
        m_hooks.emplace(std::move(hooks));
    }
    // Puts the fixture's hooks in force with one changed.
    template <class Change> static TSecurityHooks changed(Change change)
    {
        // Starts from the hooks now in force, so the fixture's counter and message recorder stay
        // active next to the changed one. The result takes effect once a TSecurityHooksScope holds
        // it.
        TSecurityHooks hooks = SecurityHooks();
        change(hooks);
        return hooks;
    }

    void TearDown() override
    {
        ClearSecurityCache();
        // The hooks capture this, so they must go before the fixture is destroyed. The optional
        // allows ending the scope here, and a scope opened inside a test body has already ended by
        // then.
        m_hooks.reset();
        SecurityUnrestricted = false;
    }

    void fill(TSecurityCache &cache)
    {
        // Each id sets a bit in a different word, so a merged result shows which ids were found.
        cache.Add(id('a'), rights(5, 0x1));
        cache.Add(id('b'), rights(6, 0x2));
        cache.Add(QStringLiteral("shortid8"), rights(7, 0x4));
    }

    int loads = 0;
    QStringList messages;
    std::optional<TSecurityHooksScope> m_hooks;
    std::vector<std::pair<QString, int>> extraIds;
};

TEST_F(SecurityIds, IdStringIsReadIn32CharacterPieces)
{
    auto both = GetSecurityFromIdString(id('a') + id('b'));
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->Word(5), 0x1u);
    EXPECT_EQ(both->Word(6), 0x2u);
    EXPECT_EQ(both->Word(2), 128u);

    // The text has 40 characters: one full piece of 32 and a rest of 8. The rest is a valid id of
    // its own, and its upper case still matches the cached lower-case id.
    auto shortLast = GetSecurityFromIdString(id('b') + QStringLiteral("SHORTID8"));
    ASSERT_NE(shortLast, nullptr);
    EXPECT_EQ(shortLast->Word(6), 0x2u);
    EXPECT_EQ(shortLast->Word(7), 0x4u);

    // A short id in front has to be filled up with 24 blanks to 32 characters so that the next id
    // starts at a piece boundary. The blanks are not part of the id looked up.
    auto padded = GetSecurityFromIdString(QStringLiteral("shortid8") + QString(24, u' ') + id('A'));
    ASSERT_NE(padded, nullptr);
    EXPECT_EQ(padded->Word(5), 0x1u);

    // One unknown piece voids the whole result instead of giving the rights of the known ones. No
    // id at all is different: it gives an object with the defaults.
    EXPECT_EQ(GetSecurityFromIdString(id('a') + id('c')), nullptr);
    auto none = GetSecurityFromIdString(QString());
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->Word(2), 128u);
    EXPECT_EQ(none->Word(5), 0u);
}

TEST_F(SecurityIds, IdListIsACommaText)
{
    auto r = GetSecurityFromIdList(QStringLiteral("\"%1\", %2 ,shortid8").arg(id('A'), id('b')));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Word(5), 0x1u);
    EXPECT_EQ(r->Word(6), 0x2u);
    EXPECT_EQ(r->Word(7), 0x4u);
    EXPECT_EQ(GetSecurityFromIdList(id('a') + QStringLiteral(",nope")), nullptr);
}

TEST_F(SecurityIds, ElementRightsMergeTheParentAndAreTheCallersOwn)
{
    TSecurityObject parent;
    parent.SetWord(8, 0x8);
    // The ids are separated by a comma here, while other tests pass GetSecurity joined
    // 32-character pieces; it takes both forms.
    auto r = GetSecurity(id('a') + "," + id('b'), &parent);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Word(5), 0x1u);
    EXPECT_EQ(r->Word(6), 0x2u);
    EXPECT_EQ(r->Word(8), 0x8u);

    // Clearing a word in the result must not reach the cached entry, which other elements with the
    // same id share.
    r->SetWord(5, 0);
    EXPECT_EQ(SecurityCache().Find(id('a'))->Word(5), 0x1u);
    EXPECT_EQ(loads, 0);

    auto defaults = GetSecurity(QString(), nullptr);
    ASSERT_NE(defaults, nullptr);
    for (int w = 1; w <= 23; ++w)
        EXPECT_EQ(defaults->Word(w), TSecurityObject().Word(w));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(SecurityIds, MissingIdReloadsOnceThenTellsTheUser)
{
    const TSecurityHooksScope scope(changed([](TSecurityHooks &hooks) {
        hooks.SecurityTranslateHook = [](const QString &key) { return "<" + key + ">"; };
    }));
    // The first id is known and the second is not. The lookup fails, the loader runs once, the
    // lookup fails again, and the message then quotes the whole text, not just the missing id.
    const QString ids = id('a') + id('x');
    EXPECT_EQ(GetSecurity(ids, nullptr), nullptr);
    EXPECT_EQ(loads, 1);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0],
              "<Error>|<Security ID not found, please contact your system administrator:>\r\n" + ids);
}

TEST_F(SecurityIds, MissingIdFoundAfterReload)
{
    extraIds.push_back({id('x'), 9});
    TSecurityObject parent;
    parent.SetWord(9, 0x1);
    auto r = GetSecurity(id('x') + id('a'), &parent);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(loads, 1);
    // The reload brings 0x100 for the new id and the parent adds 0x1, together 0x101.
    EXPECT_EQ(r->Word(9), 0x101u);
    EXPECT_EQ(r->Word(5), 0x1u);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(SecurityIds, WithoutLoaderAReloadOnlyEmptiesTheCache)
{
    const TSecurityHooksScope scope(changed([](TSecurityHooks &hooks) { hooks.SecurityLoader = nullptr; }));
    // The miss clears the cache and nothing fills it again. That is why the id found at first is
    // missing in the next call too, which gives the second message.
    EXPECT_EQ(GetSecurity(id('x'), nullptr), nullptr);
    EXPECT_EQ(SecurityCache().Count(), 0);
    EXPECT_EQ(GetSecurity(id('a'), nullptr), nullptr);
    EXPECT_EQ(messages.size(), 2);
}

TEST_F(SecurityIds, UnrestrictedAnswersFullRightsWithoutTheParent)
{
    SecurityUnrestricted = true;
    TSecurityObject parent;
    // This is one of the bits GrantAll leaves alone. If the parent were merged it would show up in
    // the result, so its absence proves that the parent was ignored.
    parent.SetWord(7, 1u << soB7_CAN_DELETE_PUBLIC_DOC_SEC);
    auto r = GetSecurity(id('x'), &parent);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Word(1), 0x7FFFFFFFu);
    EXPECT_FALSE(r->HasBit(7, soB7_CAN_DELETE_PUBLIC_DOC_SEC));
    // The unknown id causes neither a reload nor a message, because unrestricted rights are given
    // without looking it up.
    EXPECT_EQ(loads, 0);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(SecurityIds, CacheLookupIgnoresCaseAndKeepsTheFirstEntry)
{
    TSecurityCache cache;
    cache.Add(QStringLiteral("AbC"), rights(3, 0x1));
    cache.Add(QStringLiteral("abc"), rights(3, 0x2));
    cache.Add(QStringLiteral("null"), nullptr);
    ASSERT_NE(cache.Find(QStringLiteral("ABC")), nullptr);
    EXPECT_EQ(cache.Find(QStringLiteral("ABC"))->Word(3), 0x1u);
    EXPECT_EQ(cache.Find(QStringLiteral("null")), nullptr);
    // The two spellings share one entry and the null object counts as the second, though Find
    // answers nullptr for it just as for an unknown id.
    EXPECT_EQ(cache.Count(), 2);
    cache.Clear();
    EXPECT_EQ(cache.Find(QStringLiteral("abc")), nullptr);
}

} // namespace
