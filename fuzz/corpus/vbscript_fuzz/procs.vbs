Option Explicit
Dim x, i, a(3)
Function Total(ByVal n, ByRef s)
  Dim k
  For k = 1 To n Step 2
    s = s & CStr(k)
  Next
  Total = Len(s)
End Function
Sub Main(n, t)
  On Error Resume Next
  x = Total(n + 4, t)
  x = x / 0
  If Err.Number <> 0 Then x = Err.Description: Err.Clear
End Sub
For i = 0 To UBound(a): a(i) = i * i: Next
ReDim Preserve a(5)
x = Join(Array(a(1), a(2)), ",")
