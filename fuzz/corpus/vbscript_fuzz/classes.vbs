Class Account
 Public Owner, History()
 Private mAmount
 Dim Tag
 Private Sub Class_Initialize() : mAmount = 0 : ReDim History(0) : End Sub
 Private Sub Class_Terminate() : My.Value = "end " & mAmount : End Sub
 Public Default Property Get Amount() : Amount = mAmount : End Property
 Public Property Let Amount(v)
  If v < 0 Then Exit Property
  mAmount = v
 End Property
 Property Set Partner(o) : Set Tag = o : End Property
 Property Get Partner() : Set Partner = Tag : End Property
 Function Twice() : Twice = Me.Amount * 2 : End Function
End Class
Sub Main(a, b)
 Dim t
 Set t = New Account : t.Amount = a : Set t.Partner = t
 x = t.Twice() & t & TypeName(t) & IsObject(t)
 Set y = My.Echo(t) : x = x & (y Is t)
 Set t = Nothing
End Sub
