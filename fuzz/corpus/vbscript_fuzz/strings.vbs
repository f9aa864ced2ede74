s = "2024年3月15日"
x = Mid(s, 3, 2) & UCase("abc") & LCase(Trim("  A ")) & String(3, "*") & Space(2)
x = x & InStr(1, s, "月") & InStrRev(s, "1") & StrReverse("abc") & Right(s, 3)
x = x & Split("a,b,c", ",")(1) & Chr(65) & AscW("说") & Hex(255) & Oct(8)
x = x & CDate("2024-03-15") & Year(Now) & Weekday(Date) & DateDiff("d", #2024-01-01#, #2024-03-01#)
x = x & FormatCurrency(1234.5) & FormatPercent(0.25) & Round(2.5) & Int(-1.5) & Fix(-1.5) & Abs(-3) & Sqr(16)
x = x & CInt("12") + CLng(3.7) + CDbl("1.5") & CBool(1) & CByte(7) & CCur("1.23456") & IsNumeric("1e3") & IsDate("x")
Do While i < 3: i = i + 1: Loop
Do: i = i - 1: Loop Until i = 0
While i < 2: i = i + 1: Wend
x = x & Eval("1+2") : Execute "y = 5" : x = x & y & VarType(y) & TypeName(Null)
