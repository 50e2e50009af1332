#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <map>
#include <QFile>

#include "store/AliasRegistry.h"
#include "store/StoreAddress.h"
#include "store/UserError.h"
#include "support/TempDir.h"

using namespace ink;

namespace {

StoreAddress parsed(const QString& url) {
    QString error;
    const auto address = StoreAddress::fromUrl(url, &error);
    EXPECT_TRUE(address) << url.toStdString() << ": " << error.toStdString();
    return address.value_or(StoreAddress{});
}

QString refusal(const QString& url) {
    QString error;
    EXPECT_FALSE(StoreAddress::fromUrl(url, &error)) << url.toStdString();
    return error;
}

// What libpq itself reads from a connection string.
std::map<std::string, std::string> libpqReads(const QString& url) {
    std::map<std::string, std::string> values;
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(url.toUtf8().constData(), &error);
    EXPECT_TRUE(options) << (error ? error : "");
    PQfreemem(error);
    for (PQconninfoOption* o = options; o && o->keyword; ++o)
        if (o->val)
            values[o->keyword] = o->val;
    PQconninfoFree(options);
    return values;
}

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(StoreAddressUrl, ReadsTheFormsLibpqWrites) {
    StoreAddress a = parsed("postgresql://anna@db.example.org:5433/docs");
    EXPECT_TRUE(a.isServer());
    EXPECT_EQ(a.user, "anna");
    EXPECT_EQ(a.server, "db.example.org");
    EXPECT_EQ(a.port, 5433);
    EXPECT_EQ(a.database, "docs");

    a = parsed("postgres://db.example.org/docs");
    EXPECT_EQ(a.port, StoreAddress::DefaultPort);
    EXPECT_EQ(a.user, "");

    a = parsed("postgresql://anna@%2Ftmp%2Fpg%20sock:5433/my%20docs");
    EXPECT_EQ(a.server, "/tmp/pg sock");
    EXPECT_EQ(a.database, "my docs");

    a = parsed("postgresql:///docs?host=/run/postgresql&port=6000&user=b%C3%A9a");
    EXPECT_EQ(a.server, "/run/postgresql");
    EXPECT_EQ(a.port, 6000);
    EXPECT_EQ(a.user, QString::fromUtf8("béa"));

    a = parsed("postgresql://[::1]:5434/docs");
    EXPECT_EQ(a.server, "::1");
    EXPECT_EQ(a.port, 5434);
}

// What we write, libpq reads back the same, and so do we.
TEST(StoreAddressUrl, WritesWhatLibpqAndWeReadBack) {
    StoreAddress address;
    address.driver = StoreAddress::Driver::Postgres;
    const struct {
        const char* server;
        const char* user;
        const char* database;
    } cases[] = {{"/tmp/ink sock", "anna", "docs"},
                 {"db.example.org", "", "my docs/2"},
                 {"::1", "o'brien@home", "caf\xC3\xA9"},
                 {"M:]", "", "x"}}; // a colon that is no IPv6 address is written encoded
    for (const auto& c : cases) {
        address.server = QString::fromUtf8(c.server);
        address.user = QString::fromUtf8(c.user);
        address.database = QString::fromUtf8(c.database);
        address.port = 5999;
        const QString url = address.url();
        auto values = libpqReads(url);
        EXPECT_EQ(values["host"], c.server) << url.toStdString();
        EXPECT_EQ(values["port"], "5999");
        EXPECT_EQ(values["dbname"], c.database);
        EXPECT_EQ(values.count("user") ? values["user"] : "", c.user);
        const StoreAddress back = parsed(url);
        EXPECT_EQ(back.server, address.server);
        EXPECT_EQ(back.user, address.user);
        EXPECT_EQ(back.database, address.database);
        EXPECT_EQ(back.port, 5999);
    }
    address.password = "secret";
    EXPECT_FALSE(address.url().contains("secret"));
    EXPECT_EQ(StoreAddress::local("/data").url(), "");
}

TEST(StoreAddressUrl, RefusesWhatItCannotConnectToFaithfully) {
    for (const char* url : {"postgresql://anna:secret@host/docs", "postgresql://anna:@host/docs",
                            "postgresql://host/docs?password=secret"}) {
        const QString error = refusal(url);
        EXPECT_TRUE(error.contains("~/.pgpass")) << error.toStdString();
        EXPECT_TRUE(error.contains("PGPASSWORD")) << error.toStdString();
    }
    // A refusal never shows the password, whatever else is wrong.
    for (const char* url :
         {"postgresql://anna:s3cr%2Ft@host/docs", "postgresql://anna:s3cr/t@host/docs",
          "postgresql://anna:s3cr@t@host:99999/docs", "postgres:/anna:s3cret@host/docs",
          "postgresql://host/docs?password=s3cret", "postgresql://host/docs?pass%77ord=s3%zz",
          "postgresql://anna:s3cret@host/docs?sslmode=disable&password=s3cret"}) {
        const QString error = refusal(url);
        EXPECT_FALSE(error.contains("s3cr")) << error.toStdString();
        EXPECT_TRUE(error.contains("host")) << error.toStdString();
    }
    EXPECT_TRUE(
        refusal("postgresql://anna:s3cret@host/docs").contains("\"postgresql://anna@host/docs\""));
    EXPECT_TRUE(refusal("postgresql://anna@host").contains("no database"));
    EXPECT_TRUE(refusal("postgresql://anna@host:5432/").contains("no database"));
    EXPECT_TRUE(refusal("postgresql:///docs").contains("no server"));
    for (const char* url :
         {"postgresql://host:0/docs", "postgresql://host:65536/docs", "postgresql://host:54x/docs",
          "postgresql://host:/docs", "postgresql://host/docs?port=-1"})
        EXPECT_TRUE(refusal(url).contains("port")) << url;
    // A NUL would cut the name short in libpq and open another database.
    EXPECT_TRUE(refusal("postgresql://host/docs%00other").contains("NUL"));
    EXPECT_TRUE(refusal("postgresql://host/docs%2").contains("escape"));
    EXPECT_TRUE(refusal("postgresql://host/docs?sslmode=disable").contains("sslmode"));
    EXPECT_TRUE(refusal("postgresql://a,b/docs").contains("more than one"));
    EXPECT_TRUE(refusal("mysql://host/docs").contains("postgresql://"));
    EXPECT_TRUE(refusal("/home/anna/Data").contains("postgresql://"));
}

// libpq's other form reads as the URL does, by libpq's own reading, with the
// URL's rules; no refusal repeats a password or a piece of one.
TEST(StoreAddressKeywordValues, ReadAsTheUrlIsAndNeverEchoAPassword) {
    QString error;
    std::optional<StoreAddress> a =
        StoreAddress::fromText("host='/tmp/pg sock' port = 5433 dbname=docs user=anna", &error);
    ASSERT_TRUE(a) << error.toStdString();
    EXPECT_EQ(a->server, "/tmp/pg sock");
    EXPECT_EQ(a->port, 5433);
    EXPECT_EQ(a->database, "docs");
    EXPECT_EQ(a->user, "anna");
    EXPECT_EQ(StoreAddress::fromText(a->url())->server, "/tmp/pg sock");
    EXPECT_EQ(StoreAddress::fromText(" postgresql://anna@h/d")->database, "d");

    for (const char* text :
         {"host=h dbname=d user=anna password=s3cret", "password = 's3cr et' host=h dbname=d",
          "host=h dbname=d password=s3cr et", "host=h dbname=d password='s3cret",
          "host=h dbname=d password=s3cret sslmode=disable", "s3cret password=s3cret",
          "host=h port=99999 dbname=d password=s3cret", "host=h password=s3cret",
          "host=h dbname=d passfile=/home/s3cret"}) {
        EXPECT_FALSE(StoreAddress::fromText(text, &error)) << text;
        EXPECT_FALSE(error.contains("s3cr")) << error.toStdString();
        EXPECT_FALSE(error.contains(" et")) << error.toStdString();
    }
    StoreAddress::fromText("host=h dbname=d user=anna password=s3cret", &error);
    EXPECT_TRUE(error.contains("\"user=anna dbname=d host=h\"")) << error.toStdString();
    EXPECT_TRUE(error.contains("PGPASSWORD")) << error.toStdString();
    StoreAddress::fromText("host=h dbname=d sslmode=disable", &error);
    EXPECT_TRUE(error.contains("sslmode")) << error.toStdString();
    StoreAddress::fromText("host=h", &error);
    EXPECT_TRUE(error.contains("no database")) << error.toStdString();
    StoreAddress::fromText("hots=h dbname=d", &error);
    EXPECT_TRUE(error.contains("hots")) << error.toStdString(); // libpq's own words

    // What names a server, not a folder.
    EXPECT_TRUE(StoreAddress::namesServer("host=h dbname=d"));
    EXPECT_TRUE(StoreAddress::namesServer("  dbname = d"));
    EXPECT_TRUE(StoreAddress::namesServer("POSTGRES://h/d"));
    EXPECT_FALSE(StoreAddress::namesServer("/home/anna/Data"));
    EXPECT_FALSE(StoreAddress::namesServer("./a=b"));
    EXPECT_FALSE(StoreAddress::namesServer("Data"));
}

TEST(StoreAddress, DisplayNameAndConnectionParameters) {
    EXPECT_EQ(StoreAddress::local("/opt/ink/Data").displayName(), "Local");
    StoreAddress address = parsed("postgresql://anna@%2Ftmp%2Fs:5433/docs");
    EXPECT_EQ(address.displayName(), "anna@/tmp/s/docs");

    using Parameters = QList<std::pair<QByteArray, QByteArray>>;
    EXPECT_EQ(address.connectionParameters(), (Parameters{{"host", "/tmp/s"},
                                                          {"port", "5433"},
                                                          {"dbname", "docs"},
                                                          {"user", "anna"},
                                                          {"application_name", "Inkwright"},
                                                          {"connect_timeout", "5"}}));
    address.password = "p w'\\d";
    const Parameters withPassword = address.connectionParameters();
    EXPECT_TRUE(withPassword.contains(std::pair<QByteArray, QByteArray>("password", "p w'\\d")));
}

class AliasAddressTest : public ::testing::Test {
protected:
    QString config() const { return temp.filePath("DatabaseEngine.ini"); }
    TempDir temp;
};

TEST_F(AliasAddressTest, BothDriversRoundTripAndKeepTheOthersKeys) {
    temp.write("DatabaseEngine.ini", "; mine\n[Quillmark]\nPATH=/opt/ink/Data\n"
                                     "DEFAULT DRIVER=SQLITE3\nLANGDRIVER=ascii\n");
    AliasRegistry registry(config());
    const StoreAddress local = AliasAddress(registry, "quillmark");
    EXPECT_FALSE(local.isServer());
    EXPECT_EQ(local.folder, "/opt/ink/Data");

    StoreAddress server = parsed("postgresql://anna@%2Ftmp%2Fs:5433/docs");
    server.password = "never-saved";
    SetAliasAddress(registry, "Quillmark", server);
    AliasRegistry saved(config());
    EXPECT_EQ(saved.parameter("Quillmark", "DEFAULT DRIVER"), "POSTGRESQL");
    EXPECT_EQ(saved.parameter("Quillmark", "SERVER NAME"), "/tmp/s");
    EXPECT_EQ(saved.parameter("Quillmark", "PORT"), "5433");
    EXPECT_EQ(saved.parameter("Quillmark", "DATABASE NAME"), "docs");
    EXPECT_EQ(saved.parameter("Quillmark", "USER NAME"), "anna");
    EXPECT_EQ(saved.parameter("Quillmark", "LANGDRIVER"), "ascii");
    const QByteArray text = bytesOf(config());
    EXPECT_FALSE(text.contains("never-saved"));
    EXPECT_FALSE(text.toUpper().contains("PASSWORD"));
    EXPECT_TRUE(text.contains("; mine"));
    const StoreAddress back = AliasAddress(saved, "Quillmark");
    EXPECT_TRUE(back.isServer());
    EXPECT_EQ(back.url(), "postgresql://anna@%2Ftmp%2Fs:5433/docs");
    EXPECT_EQ(back.password, "");

    // Switching back finds the folder and keeps the server's keys for later.
    SetAliasAddress(saved, "Quillmark", StoreAddress::local("/opt/ink/Data2"));
    AliasRegistry again(config());
    EXPECT_EQ(AliasAddress(again, "Quillmark").folder, "/opt/ink/Data2");
    EXPECT_EQ(again.parameter("Quillmark", "SERVER NAME"), "/tmp/s");
}

TEST_F(AliasAddressTest, ANewAliasIsAddedAndSaved) {
    AliasRegistry registry(config());
    SetAliasAddress(registry, "Team", parsed("postgresql://db.example.org/docs"));
    AliasRegistry saved(config());
    const StoreAddress address = AliasAddress(saved, "Team");
    EXPECT_EQ(address.server, "db.example.org");
    EXPECT_EQ(address.port, 5432);
    EXPECT_EQ(address.user, "");
}

TEST_F(AliasAddressTest, FaultsNameTheConfigurationAndChangeNothing) {
    temp.write("DatabaseEngine.ini", "[Old]\nPATH=/x\nDEFAULT DRIVER=MYSQL\n"
                                     "[NoServer]\nDEFAULT DRIVER=postgresql\nDATABASE NAME=d\n"
                                     "[NoDatabase]\nDEFAULT DRIVER=POSTGRESQL\nSERVER NAME=h\n"
                                     "[BadPort]\nDEFAULT DRIVER=POSTGRESQL\nSERVER NAME=h\n"
                                     "DATABASE NAME=d\nPORT=http\n"
                                     "[Bare]\nPATH=/data\n"
                                     "[Paradox]\nPATH=/old\nDEFAULT DRIVER=PARADOX\n");
    const QByteArray before = bytesOf(config());
    AliasRegistry registry(config());
    for (const char* alias : {"Old", "NoServer", "NoDatabase", "BadPort", "Missing"}) {
        try {
            AliasAddress(registry, alias);
            ADD_FAILURE() << alias << ": no error";
        } catch (const UserError& error) {
            EXPECT_TRUE(error.message().contains(config())) << error.message().toStdString();
            EXPECT_TRUE(error.message().contains(alias)) << error.message().toStdString();
        }
    }
    // No driver key, or an older folder alias's table driver, is the embedded store.
    EXPECT_EQ(AliasAddress(registry, "Bare").folder, "/data");
    EXPECT_FALSE(AliasAddress(registry, "Paradox").isServer());
    EXPECT_EQ(AliasAddress(registry, "Paradox").folder, "/old");

    StoreAddress noDatabase = parsed("postgresql://h/d");
    noDatabase.database.clear();
    EXPECT_THROW(SetAliasAddress(registry, "Fresh", noDatabase), UserError);
    StoreAddress broken = parsed("postgresql://h/d");
    broken.user = "anna\nPATH=/elsewhere";
    EXPECT_THROW(SetAliasAddress(registry, "Fresh", broken), UserError);
    EXPECT_FALSE(registry.aliasExists("Fresh"));
    EXPECT_EQ(bytesOf(config()), before);
}
