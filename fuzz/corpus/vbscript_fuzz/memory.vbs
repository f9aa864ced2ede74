On Error Resume Next
Dim a(9999999)
ReDim b(999999): ReDim c(100)
For i = 0 To 100: c(i) = b: Next
Set d = CreateObject("Scripting.Dictionary")
For i = 1 To 100000: d.Add i, i: Next
For i = 0 To 100: c(i) = d.Keys: Next
For Each v In b: Next
x = FormatNumber(1E+300, 255)
Execute Replace(Space(2000000), " ", "x=1:")
