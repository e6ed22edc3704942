#!/usr/bin/env python3
"""Writes the table of Japan's days off from 1948-07-20 to 2050-12-31 that
the date tests check the holiday flag against, day by day.

The list is built here independently of the library's code, year by year
from the Act on National Holidays as enacted and amended:
  1948-07-20  the act: 元日, 成人の日 (1/15), 春分の日, 天皇誕生日 (4/29),
              憲法記念日, こどもの日, 秋分の日, 文化の日, 勤労感謝の日
  1966        建国記念の日 (2/11, from 1967), 敬老の日 (9/15), 体育の日 (10/10)
  1973-04-12  a holiday on a Sunday makes the Monday a holiday
  1985-12-27  a day between two national holidays is a holiday
  1989-02-17  天皇誕生日 to 12/23, 4/29 becomes みどりの日
  1996        海の日 (7/20)
  2000        成人の日 and 体育の日 on the second Monday
  2003        海の日 and 敬老の日 on the third Monday
  2007        昭和の日 (4/29), みどりの日 to 5/4; a substitute is the next day
              that is no national holiday
  2016        山の日 (8/11)
  2019        no 天皇誕生日; 5/1 and 10/22 (accession), 4/30 and 5/2 off
  2020-       天皇誕生日 on 2/23; 体育の日 renamed スポーツの日;
              2020 and 2021 moved 海の日, スポーツの日 and 山の日 for the Olympics
and the one-off days of 1959-04-10, 1989-02-24, 1990-11-12 and 1993-06-09.
Equinox days up to 2027 are those the National Astronomical Observatory
announced; later ones follow the usual astronomical formula.

Names follow the library's convention: the names its callers know for the
holidays they know (正月, 建国記念日, 国民の休日, 即位記念日), the law's for
the others, a substitute day named after the holiday it replaces; fixed-date
holidays are blank-padded to 12 bytes of Shift-JIS, the others are not.

Usage: scripts/holiday_calendar.py > tests/common/util/date/holiday_calendar.inc
"""
import datetime as dt
import sys

FIRST = dt.date(1948, 7, 20)
LAST = dt.date(2050, 12, 31)

# Announced equinox days (March, September), 1948-2027.
VERNAL_20 = {1960, 1964, 1968, 1972, 1976, 1980, 1984, 1988, 1992, 1993, 1996, 1997,
             2000, 2001, 2004, 2005, 2008, 2009, 2012, 2013, 2016, 2017, 2020, 2021,
             2024, 2025, 2026}
AUTUMNAL_24 = {1951, 1955, 1959, 1963, 1967, 1971, 1975, 1979}
AUTUMNAL_22 = {2012, 2016, 2020, 2024}


def formula(year, c):
    return int(c + 0.242194 * (year - 1980) - ((year - 1980) // 4))


def vernal(year):
    if year <= 2027:
        return 20 if year in VERNAL_20 else 21
    return formula(year, 20.8431)


def autumnal(year):
    if year <= 2027:
        if year in AUTUMNAL_24:
            return 24
        return 22 if year in AUTUMNAL_22 else 23
    return formula(year, 23.2488)


def nth_monday(year, month, n):
    first = dt.date(year, month, 1)
    return first + dt.timedelta(days=(7 - first.weekday()) % 7 + 7 * (n - 1))


def national_holidays(y):
    """The national holidays of year y (date -> (name, padded))."""
    h = {}

    def add(month_or_date, day=None, name=None, padded=True):
        d = month_or_date if day is None else dt.date(y, month_or_date, day)
        h[d] = (name, padded)

    add(1, 1, "正月")
    if y <= 1999:
        add(1, 15, "成人の日", False)
    else:
        add(nth_monday(y, 1, 2), name="成人の日", padded=False)
    if y >= 1967:
        add(2, 11, "建国記念日")
    add(3, vernal(y), "春分の日")
    if y <= 1988:
        add(4, 29, "天皇誕生日")
    elif y <= 2006:
        add(4, 29, "みどりの日")
    else:
        add(4, 29, "昭和の日")
        add(5, 4, "みどりの日")
    add(5, 3, "憲法記念日")
    add(5, 5, "こどもの日")
    if 1996 <= y <= 2002:
        add(7, 20, "海の日", False)
    elif y == 2020:
        add(7, 23, "海の日", False)
        add(7, 24, "スポーツの日", False)
        add(8, 10, "山の日")
    elif y == 2021:
        add(7, 22, "海の日", False)
        add(7, 23, "スポーツの日", False)
        add(8, 8, "山の日")
    elif y >= 2003:
        add(nth_monday(y, 7, 3), name="海の日", padded=False)
    if y >= 2016 and y not in (2020, 2021):
        add(8, 11, "山の日")
    if 1966 <= y <= 2002:
        add(9, 15, "敬老の日", False)
    elif y >= 2003:
        add(nth_monday(y, 9, 3), name="敬老の日", padded=False)
    add(9, autumnal(y), "秋分の日")
    if 1966 <= y <= 1999:
        add(10, 10, "体育の日", False)
    elif 2000 <= y <= 2019:
        add(nth_monday(y, 10, 2), name="体育の日", padded=False)
    elif y >= 2022:
        add(nth_monday(y, 10, 2), name="スポーツの日", padded=False)
    add(11, 3, "文化の日")
    add(11, 23, "勤労感謝の日")
    if 1989 <= y <= 2018:
        add(12, 23, "天皇誕生日")
    if y >= 2020:
        add(2, 23, "天皇誕生日")
    if y == 2019:
        add(5, 1, "即位記念日", False)
        add(10, 22, "即位の礼", False)
    return {d: v for d, v in h.items() if d >= FIRST}


SPECIAL = {
    dt.date(1959, 4, 10): "結婚の儀",
    dt.date(1989, 2, 24): "大喪の礼",
    dt.date(1990, 11, 12): "即位の礼",
    dt.date(1993, 6, 9): "結婚の儀",
    dt.date(2019, 4, 30): "即位記念日",
    dt.date(2019, 5, 2): "即位記念日",
}


def days_off():
    national = {}
    for y in range(FIRST.year - 1, LAST.year + 2):
        national.update(national_holidays(y))
    off = {}
    one = dt.timedelta(days=1)
    d = FIRST
    while d <= LAST:
        if d in national:
            off[d] = national[d]
        elif d in SPECIAL:
            off[d] = (SPECIAL[d], False)
        else:
            # Substitute: walk back over the holidays right before this day.
            back = d - one
            while back in national:
                if back.weekday() == 6:
                    if d >= dt.date(1973, 4, 12) and (back == d - one or back.year >= 2007):
                        off[d] = national[back]
                    break
                back -= one
            if d not in off and d >= dt.date(1985, 12, 27) \
                    and (d - one) in national and (d + one) in national \
                    and (d.year >= 2007 or d.weekday() != 6):
                off[d] = ("国民の休日", False)
        d += one
    return off


def field(name, padded):
    """The HolidayName text as the library writes it (NUL-terminated)."""
    if not padded:
        return name
    width = len(name.encode("cp932"))
    return name + " " * (12 - width)


def main():
    out = sys.stdout
    out.write("// Generated by scripts/holiday_calendar.py: Japan's days off from\n")
    out.write("// 1948-07-20 to 2050-12-31 by law, other than Sundays that are no holiday.\n")
    out.write("// Each row: yyyymmdd, the HolidayName text the library writes.\n")
    for d, (name, padded) in sorted(days_off().items()):
        out.write('{%d, "%s"},\n' % (d.year * 10000 + d.month * 100 + d.day, field(name, padded)))


if __name__ == "__main__":
    main()
