// Exception types of the host runtime and the plain text conversions that raise them.
#pragma once

#include <QString>
#include <exception>

// Base of every exception the program raises on purpose; the event loop shows its message.
class Exception : public std::exception
{
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Text that does not convert to the asked type.
class EConvertError : public Exception
{
public:
    using Exception::Exception;
};

// A Variant that cannot take the asked type or operation.
class EVariantError : public Exception
{
public:
    using Exception::Exception;
};

class EVariantTypeCastError : public EVariantError
{
public:
    using EVariantError::EVariantError;
};

// A failed late-bound call (unknown member, wrong arguments, or an error the object raised).
class EOleException : public Exception
{
public:
    EOleException(QString message, qint32 errorCode = -2147352567 /* DISP_E_EXCEPTION */, QString source = {})
        : Exception(std::move(message)), m_errorCode(errorCode), m_source(std::move(source))
    {
    }
    qint32 errorCode() const noexcept { return m_errorCode; }
    const QString &source() const noexcept { return m_source; }

private:
    qint32 m_errorCode;
    QString m_source;
};

// An index outside a list or collection.
class EListError : public Exception
{
public:
    using Exception::Exception;
};

// A folder that could not be created.
class EInOutError : public Exception
{
public:
    using Exception::Exception;
};

// Text to number with the host's rules: surrounding blanks are allowed, "$" or "0x" marks hex.
int StrToInt(const QString &text);
qint64 StrToInt64(const QString &text);
int StrToIntDef(const QString &text, int def);
bool TryStrToInt(const QString &text, int &value);
bool TryStrToInt64(const QString &text, qint64 &value);
