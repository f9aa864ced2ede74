s = "abcdef" : Mid(s, 2, 3) = "XYZ"
Function Twice(n) : Twice = n * 2 : End Function
Set f = GetRef("Twice")
old = SetLocale(1033) : m = MonthName(2) & FormatCurrency(-1) : SetLocale old
x = s & f(21) & Escape("a b金") & Unescape("%u91D1") & RGB(1, 2, 3) & -3^2 & &h10& & (CSng(0.1) = 0.1)
If True Then
 Sub Inside() : Dim g : g = 1 : Stop : End Sub
End If
On Error Resume Next
Err.Raise &h8007000E& : x = x & Err.Number & Chr(255) & Asc(Chr(&hB0A1)) & Rnd(0)
Randomize 5 : x = x & Rnd(-1)
